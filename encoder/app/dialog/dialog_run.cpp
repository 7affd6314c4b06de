#include "encoder/app/dialog/dialog_run.h"

#include <QApplication>
#include <clocale>
#include <memory>

#include "encoder/app/dialog/dialog.h"

namespace movra {
namespace {

// Qt aborts the program when none of the platforms that it is given starts. This one always does, and shows nothing.
constexpr const char* last_resort = "minimal";

QByteArrayList wanted_platforms() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return {qgetenv("QT_QPA_PLATFORM")};
    QByteArrayList platforms;
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) platforms << "xcb";
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) platforms << "wayland";
    return platforms;
}

// Null without a display.
std::unique_ptr<QApplication> connect_to_display() {
    QByteArrayList platforms = wanted_platforms();
    if (platforms.isEmpty()) return nullptr;
    qputenv("QT_QPA_PLATFORM", (platforms << last_resort).join(';'));

    // Qt keeps them, and gets none of the user's: it would take some for its own switches.
    static int argument_count = 1;
    static char name[] = "movra";
    static char* arguments[] = {name, nullptr};

    // Its account of the platforms that failed would bury our one line.
    const QtMessageHandler handler =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto application = std::make_unique<QApplication>(argument_count, arguments);
    qInstallMessageHandler(handler);
    std::setlocale(LC_ALL, "C");  // Qt has set the user's, whose decimal comma would reach the log
    return QApplication::platformName() == last_resort ? nullptr : std::move(application);
}

int run(const GivenSettings& given, RunControl& control, RunDisplayedFunction* run_displayed) {
    const auto application = connect_to_display();
    if (!application) return no_dialog_run;
    try {
        Dialog dialog(given, control, {}, run_displayed);
        dialog.show();
        QApplication::exec();
        return dialog.exit_code().value_or(1);
    } catch (const std::system_error&) {
        Display nothing;
        Reporter(nothing).complain("ERROR, " + Failure{StatusCode::thread_start_failed}.message());
        return 1;
    }
}

}  // namespace
}  // namespace movra

extern "C" [[gnu::visibility("default")]] movra::RunInDialogFunction run_in_dialog;

int run_in_dialog(const movra::GivenSettings& given, movra::RunControl& control, movra::RunDisplayedFunction* run) {
    return movra::run(given, control, run);
}
