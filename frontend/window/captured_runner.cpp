#include "frontend/window/captured_runner.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>
#include <system_error>

#include "platform/paths.h"
#include "platform/process.h"

namespace zorbel {
namespace {

constexpr size_t chunk_limit = 8191;
constexpr std::chrono::milliseconds end_test_interval{50};

int runs_in_progress = 0;  // a run may start inside another one's handler

void copy_output(platform::CapturedProcess& process, QPlainTextEdit* memo) {
    QStringDecoder decode(QStringDecoder::Utf8);  // it keeps a character that two chunks share
    const auto copy_chunk = [&] {
        const std::string chunk = process.read(chunk_limit);
        if (!chunk.empty()) append_item(memo, decode(QByteArrayView(chunk.c_str())));
        return !chunk.empty();
    };

    // The copying is an event of its own, so that a dialog left open does not stall the process on a full pipe.
    QSocketNotifier output(process.descriptor(), QSocketNotifier::Read);
    QObject::connect(&output, &QSocketNotifier::activated, [&] {
        try {
            copy_chunk();
        } catch (const std::system_error&) {
            output.setEnabled(false);  // the last read below raises it again, outside Qt's frames
        }
    });
    QTimer wake;
    wake.start(end_test_interval);
    while (output.isEnabled() && !process.has_ended()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    while (copy_chunk()) continue;
}

}  // namespace

// Qt follows a growing text only while it is in view. A reader who has scrolled back is left there.
void append_item(QPlainTextEdit* memo, const QString& item) {
    memo->appendPlainText(item);
    if (memo->isVisible()) return;
    memo->moveCursor(QTextCursor::End);
    memo->moveCursor(QTextCursor::StartOfBlock);
}

bool batch_running() { return runs_in_progress > 0; }

void RunCapturedBatch(const std::string& command_line, const std::string& directory, QPlainTextEdit* memo,
                      const std::function<void(int)>& started) {
    platform::Launch launch = platform::parse_command_line(command_line);
    launch.directory = platform::native_path(directory);
    try {
        platform::CapturedProcess process(launch);
        ++runs_in_progress;
        const auto finish = qScopeGuard([] { --runs_in_progress; });
        if (started) started(process.group());
        copy_output(process, memo);
    } catch (const std::system_error& error) {
        throw std::runtime_error("System Error.  Code: " + std::to_string(error.code().value()) + ".\r\n" +
                                 error.code().message());
    }
}

}  // namespace zorbel
