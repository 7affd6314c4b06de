// The page "Process Log, Start Batch", which runs the two batch files.
#include <QScopeGuard>
#include <system_error>

#include "frontend/window/captured_runner.h"
#include "frontend/window/form.h"
#include "platform/process.h"

namespace zorbel {

QLayout* TForm1::log_page() {
    bind({{Button4, &TForm1::Button4Click}, {Button31, &TForm1::Button31Click}, {Button32, &TForm1::Button32Click}});
    return column({row({Button4, Button31, Button32, space(), CheckBox25}), Memo1});
}

// Clicks are handled during a run, and a second run would write over the first one's files. The refusal goes into
// the log, where it holds up nothing.
void TForm1::as_only_run(const std::function<void()>& run) {
    if (running_) return append_item(Memo1, "A batch is still running.  Wait for its end, or abort it.");
    running_ = true;
    const auto finish = qScopeGuard([this] { running_ = false; });
    run();
}

void TForm1::run_batch(const FileIn& batch) {
    const auto finish = qScopeGuard([this] { batch_group_.clear(); });
    RunCapturedBatch(quoted_path(batch.path()), batch.directory, Memo1,
                     [this](int group) { batch_group_ = std::to_string(group); });
}

// The window may be prepared for the next batch while this one runs, so the directories are read once.
void TForm1::Button4Click() {
    as_only_run([this] {
        const FileIn encodes{text(Edit1), "qvbatch.bat"}, pulldowns{text(Edit8), "pulldownbatch.bat"};
        refuse_quotes(encodes.directory);
        const Lines pulldown_closing = pulldown_batch_closing(directories(), CheckBox25->isChecked());
        encodes.save(text_of(close_batch(ListBox5, encode_batch_closing())));
        pulldowns.save(text_of(close_batch(ListBox4, pulldown_closing)));
        run_batch(encodes);
        run_batch(pulldowns);
        encodes.remove();
    });
}

// The script ends the batch that runs at the OK, which may be the pulldown batch by then.
void TForm1::Button31Click() {
    show_message(this, "The batch process will terminate when you click OK.", "Terminate Batch", [this] {
        try {
            platform::start_detached({.program = FileIn{text(Edit9), "pskill.bat"}.path(),
                                      .environment = {platform::batch_group_variable + ('=' + batch_group_)}});
        } catch (const std::system_error&) {
            // The script is the user's to replace, or to do without.
        }
    });
}

void TForm1::Button32Click() {
    FileIn{text(Edit1), "Zorbel log file.txt"}.save(text(Memo1) + "\r\n");
    show_message(this, "Your Log File has been saved in the following directory.  " + text(Edit1), "Log File Saved");
}

}  // namespace zorbel
