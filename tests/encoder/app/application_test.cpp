/*
 * Runs whole encodes through run_silently or run_displayed and checks the exit code, the info
 * line, the time waited and the shutdowns. The fixture is itself the display, and it hands the run
 * a sleep that only adds up the time asked for and a shutdown that only counts. A test can step in
 * midway through on_text, which is called as the run sets its texts.
 */
#include "encoder/app/application.h"

#include <gmock/gmock.h>

#include "tests/encoder/app/workspace.h"

namespace movra {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::StartsWith;

// A user who watches the info line, in a world where time passes at once.
class Application : public testing::Test, public RunDisplay {
protected:
    void set_text(Control control, const std::string& text) override {
        if (control == Control::info_line) lines.push_back(text);
        // Gets the texts of all controls, not just the info line, so a test can react to "pass 1"
        // too.
        on_text(text);
    }
    void show_settings(const EncSettings&) override {}
    // Drops what was shown up to here, which leaves the tests the lines that follow the encode.
    void encode_ended() override { lines.clear(); }
    bool shutdown_flag() const override { return shutdown_ticked; }

    int run(const std::string& switches, const std::string& ini_lines = "") {
        // Only the time starts anew; errors and shutdowns add up over the runs of a test.
        slept = 0ms;
        const GivenSettings given = folder.given(switches, ini_lines);
        const Surroundings surroundings = {[&](auto time) { slept += time; }, [&] { return ++shutdowns; }, &errors};
        return given.silent_flag ? run_silently(given, control, surroundings)
                                 : run_displayed(given, control, *this, surroundings);
    }

    test::Workspace folder;
    RunControl control;
    std::function<void(const std::string&)> on_text = [](const std::string&) {};
    std::vector<std::string> lines;
    std::ostringstream errors;
    std::chrono::milliseconds slept;
    bool shutdown_ticked = true;
    int shutdowns = 0;
};

TEST_F(Application, WaitsAndThenShutsDown) {
    EXPECT_EQ(run("", "*WAIT 2"), 0);
    EXPECT_THAT(lines, IsSupersetOf({" ( 2) encoding finished...", " ( 1) encoding finished...",
                                     " (300) system shutdown...", " (  1) system shutdown..."}));
    // 2 s from *WAIT and 300 s of shutdown countdown.
    EXPECT_EQ(slept, 302s);
    EXPECT_EQ(shutdowns, 1);
}

TEST_F(Application, UntickingOrQuittingCancelsTheShutdownToItsLastSecond) {
    on_text = [&](const std::string& text) { shutdown_ticked = !text.starts_with(" (  1)"); };
    EXPECT_EQ(run(""), 0);
    on_text = [&](const std::string& text) {
        // The run before may have left this false.
        shutdown_ticked = true;
        if (text.starts_with(" (  1)")) control.request_quit();
    };
    EXPECT_EQ(run(""), 0);
    // The 5 s wait and 299 s of the shutdown countdown: the quit comes with " (  1)", before the
    // last second is slept.
    EXPECT_EQ(slept, 304s);
    EXPECT_EQ(shutdowns, 0);
}

TEST_F(Application, AScriptErrorIsAnnouncedAndCountedDown) {
    folder.write("clip.avs", "Nonesuch()");
    EXPECT_EQ(run(""), 1);
    // The announcement, then nine lines that count from 9 down to 1.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "ERROR, can't process AVS file, wait for Avisynth error message");
    EXPECT_THAT(lines[1], AllOf(StartsWith(" (9) ERROR, "), HasSubstr("Nonesuch")));
    EXPECT_EQ(slept, 11s);
    EXPECT_EQ(shutdowns, 0);
}

TEST_F(Application, AFatalErrorOfAPassIsShownBeforeTheWait) {
    shutdown_ticked = false;
    // /dev/full can be opened but refuses what is written, so the run fails in a pass and not
    // while it is set up.
    EXPECT_EQ(run("-o /dev/full -wait 1"), 1);
    EXPECT_THAT(
        lines, ElementsAre("ERROR,  can't write to output file, aborting...", " ( 1) encoding terminated on error..."));
    EXPECT_EQ(slept, 3s);
}

TEST_F(Application, AFailedReloadEndsTheRun) {
    on_text = [&](const std::string& text) {
        // Pass 1 already has its script by now, so the damage shows only at the reload for pass 2.
        if (text == "pass 1") folder.write("clip.avs", "Nonesuch()");
    };
    EXPECT_EQ(run("-avsreload -log log"), 1);
    const std::string message = "Avisynth message: invoke environment error - pass 2";
    EXPECT_THAT(lines, Contains(StartsWith(" (9) ERROR, " + message)));
    EXPECT_THAT(test::read_file("log"), HasSubstr(message));
}

TEST_F(Application, TheSilentRunWaitsOnlyWhenTheCommandLineSaysSo) {
    EXPECT_EQ(run("-silent", "*WAIT 4"), 0);
    EXPECT_EQ(slept, 0s);
    errors.str({});  // the clip is too plain for its bitrate, and is warned of
    EXPECT_EQ(run("-silent -wait 3 -o /dev/full"), 1);
    // After a failure even the -wait of the command line is passed over.
    EXPECT_EQ(slept, 0s);
    EXPECT_EQ(errors.str(), "Movra: ERROR, can't write to output file, aborting...\n");
    EXPECT_EQ(run("-silent -wait 3 -shutdown"), 0);
    EXPECT_EQ(slept, 303s);
    EXPECT_EQ(shutdowns, 1);
}

}  // namespace
}  // namespace movra
