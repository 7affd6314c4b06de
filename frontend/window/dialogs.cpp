/*
 * Shows messages and asks for folders and files in boxes owned by the given widget. The choosers
 * block until answered and return nothing on cancel, while a message blocks only when no batch is
 * running. showing_errors() ends an exception in a box, so that it need not pass through Qt's
 * event loop, which does not support that.
 */
#include "frontend/window/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "frontend/window/captured_runner.h"
#include "platform/paths.h"

namespace zorbel {
namespace {

// A box waits for its OK only while nothing else does: a batch that is running goes on to its next one behind it.
void show_box(QWidget* owner, QMessageBox::Icon icon, const QString& title, const std::string& text,
              const std::function<void()>& then = {}) {
    auto* box = new QMessageBox(icon, title, QString::fromStdString(text), QMessageBox::Ok, owner);
    // Otherwise Qt guesses the format and could take angle brackets in a message for markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (!batch_running()) {
        box->exec();
        if (then) then();
        return;
    }
    // Here `then` may run long after the caller has returned, so it must not hold references to
    // the caller's locals.
    if (then) QObject::connect(box, &QDialog::finished, then);
    box->open();
}

}  // namespace

void show_message(QWidget* owner, const std::string& text, const QString& title, const std::function<void()>& then) {
    show_box(owner, QMessageBox::NoIcon, title, text, then);
}

void showing_errors(QWidget* owner, const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        show_box(owner, QMessageBox::Critical, application_title, error.what());
    } catch (...) {
        show_box(owner, QMessageBox::Critical, application_title, "");
    }
}

std::optional<std::string> ChooseDirectory(QWidget* owner, const QString& title) {
    const QString folder = QFileDialog::getExistingDirectory(owner, title, QDir::homePath());
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdString();
}

std::optional<std::string> FileDialog::Execute(QWidget* owner) {
    QFileDialog dialog(owner, {}, QString::fromStdString(platform::native_path(initial_folder)), filter);
    dialog.setAcceptMode(kind == Kind::open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without an extension gets this one: "movie" becomes "movie.ini" in a template
    // dialog.
    dialog.setDefaultSuffix(default_extension);
    if (!file_name.isEmpty()) dialog.selectFile(file_name);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // A cancel returns before this line and so keeps the earlier name.
    file_name = dialog.selectedFiles().value(0);
    return file_name.toStdString();
}

FileDialog template_dialog(FileDialog::Kind kind) {
    return {kind, kind == FileDialog::Kind::open ? "ini (*.ini)" : "INI (*.ini)", "ini", R"(c:\program files\zorbel)"};
}

}  // namespace zorbel
