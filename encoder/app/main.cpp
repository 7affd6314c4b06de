// Movra's entry: the silent run, or the dialog run.
#include <xmmintrin.h>

#include <csignal>

#include "encoder/app/application.h"
#include "encoder/app/dialog/dialog_run.h"
#include "platform/library.h"
#include "platform/system.h"

namespace {

movra::RunControl control;  // here, for the signal handler

void handle_signals() {
    // Also in a blocking call of set-up, which the signal breaks off.
    platform::handle_quit_signals([] { control.request_quit(); });

    // Without them the write fails, and the run ends with its message and without its temporary files.
    for (int write_error : {SIGPIPE, SIGXFSZ}) std::signal(write_error, SIG_IGN);
}

// The exit code, or nothing when the window's library is missing or there is no display for it.
std::optional<int> run_in_dialog(const movra::GivenSettings& given) {
    platform::Library dialog;
    if (!dialog.load(movra::dialog_library_name)) return std::nullopt;
    const auto run = dialog.find<movra::RunInDialogFunction>(movra::run_in_dialog_name);
    const int exit_code = run ? run(given, control, movra::run_displayed) : movra::no_dialog_run;
    if (exit_code == movra::no_dialog_run) return std::nullopt;
    return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    handle_signals();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    movra::GivenSettings given = movra::read_settings(arguments);
    if (!given.silent_flag) {
        if (const auto exit_code = run_in_dialog(given)) return *exit_code;
        given.warnings.push_back("no display, running silently");
    }
    return movra::run_silently(given, control);
}
