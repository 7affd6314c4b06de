/*
 * Carries a run from the encode to its exit code, with or without a window. Both functions hand a
 * Reporter to run_encode, and the app state that comes back decides what follows. An Ending then
 * spends the remaining time on countdowns in the info line, all of which sleep in hold, so that
 * one place watches for a quit.
 */
#include "encoder/app/application.h"

#include "encoder/base/fields.h"

namespace movra {
namespace {

constexpr int error_seconds = 9;
constexpr int short_error_seconds = 2;
constexpr int shutdown_seconds = 300;
constexpr int naps_per_second = 10;

using Condition = std::function<bool()>;

bool always() { return true; }

// The end of a run, told in the info line.
struct Ending {
    Reporter& reporter;
    const RunControl& control;
    const Surroundings& surroundings;

    // Leaves the line standing for that long. False when a quit, or the end of `wanted`, came first.
    bool hold(const std::string& line, int seconds, const Condition& wanted = always) const {
        // Asked before the text is set and again around each nap of 100 ms, so a quit is noticed
        // after about a tenth of a second and not after the whole countdown.
        const auto goes_on = [&] { return !control.quit_requested() && wanted(); };
        if (goes_on()) reporter.display.set_text(Control::info_line, line);
        for (int nap = 0; nap < seconds * naps_per_second && goes_on(); ++nap) {
            surroundings.sleep(std::chrono::milliseconds(1000 / naps_per_second));
        }
        return goes_on();
    }

    // Each round holds the seconds left for one second. Only a countdown that reaches 0 gives
    // true: one stopped at 4 leaves 4 and gives false. A start at 0 gives true at once, without a
    // look at the quit.
    bool count_down(int seconds, int width, const std::string& text, const Condition& wanted = always) const {
        while (seconds > 0 && hold(" (" + integer_field(seconds, width) + ") " + text, 1, wanted)) --seconds;
        return seconds == 0;
    }

    void show_error_short(std::string_view text) const { hold("ERROR, " + std::string(text), short_error_seconds); }

    void report_status(const Failure& failure) const {
        // A script error shows its general message for 2 seconds, then its detail for 9. Other
        // failures show their whole message in the countdown.
        const bool from_script = failure.code == StatusCode::script_error;
        if (from_script) show_error_short(status_message(failure.code));
        count_down(error_seconds, 1, "ERROR, " + (from_script ? failure.detail : failure.message()));
    }

    void wait(AppState app_state, int seconds) const {
        count_down(seconds, 2,
                   app_state == AppState::finished ? "encoding finished..." : "encoding terminated on error...");
    }

    void shut_down_if(const Condition& wanted) const {
        // Without this test, a quit or an unset flag would still announce a shutdown.
        if (control.quit_requested() || !wanted()) return;
        reporter.complain("system shutdown in " + std::to_string(shutdown_seconds) + " seconds");
        // The condition is asked again during the countdown, so clearing the check box within the
        // 300 seconds cancels the shutdown.
        if (count_down(shutdown_seconds, 3, "system shutdown...", wanted) && !surroundings.shut_down()) {
            reporter.complain("WARNING, can't shut down the system");
        }
    }
};

int exit_code(const RunResult& result) { return result.app_state == AppState::finished ? 0 : 1; }

}  // namespace

int run_silently(const GivenSettings& given, const RunControl& control, const Surroundings& surroundings) {
    Display nothing;
    Reporter reporter(nothing, *surroundings.errors);
    const RunResult result = run_encode(given, reporter, control);

    const Ending ending{reporter, control, surroundings};
    if (result.app_state == AppState::finished) ending.wait(result.app_state, given.silent_wait_seconds);
    if (result.app_state != AppState::none) ending.shut_down_if([&] { return given.shutdown_flag; });
    return exit_code(result);
}

int run_displayed(const GivenSettings& given, const RunControl& control, RunDisplay& display,
                  const Surroundings& surroundings) {
    Reporter reporter(display, *surroundings.errors);
    const RunResult result =
        run_encode(given, reporter, control, [&](const EncSettings& settings) { display.show_settings(settings); });
    // Comes before the countdowns, so that closing the window during them asks no question.
    display.encode_ended();

    const Ending ending{reporter, control, surroundings};
    if (result.app_state == AppState::none) {
        ending.report_status(result.failure);
    } else {
        if (result.app_state == AppState::abort) ending.show_error_short(' ' + result.failure.message());
        ending.wait(result.app_state, given.wait_seconds);
        ending.shut_down_if([&] { return display.shutdown_flag(); });
    }
    return exit_code(result);
}

}  // namespace movra
