// Runs a batch file or a tool with its console output going into a memo.
#pragma once

#include <functional>
#include <string>

class QPlainTextEdit;
class QString;

namespace zorbel {

// Returns when the process has ended and all its output is in the memo, one item for each chunk read. The window's
// events are handled meanwhile, so any handler may run inside this call. `started` is told the process group.
void RunCapturedBatch(const std::string& command_line, const std::string& directory, QPlainTextEdit* memo,
                      const std::function<void(int group)>& started = {});

// Whether a call of RunCapturedBatch is waiting for its process.
bool batch_running();

// Adds a line to the memo as the runner does: the end stays in view also on a page that is not shown.
void append_item(QPlainTextEdit* memo, const QString& item);

}  // namespace zorbel
