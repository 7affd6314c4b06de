// The modal dialogs: messages, the folder chooser and the file dialogs.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace zorbel {

inline constexpr char application_title[] = "Zorbel";

// `then` runs when the box has been closed. While a batch runs, the box doesn't wait for that.
void show_message(QWidget* owner, const std::string& text, const QString& title = application_title,
                  const std::function<void()>& then = {});

// Runs the action and shows the message of whatever it throws.
void showing_errors(QWidget* owner, const std::function<void()>& action);

// Nothing when the user cancels.
std::optional<std::string> ChooseDirectory(QWidget* owner, const QString& title = "Select a Directory");

// It takes the name of a file that does not exist, replaces one that does without asking, and starts at the file
// that was confirmed last.
struct FileDialog {
    enum class Kind { open, save };

    Kind kind;
    QString filter;
    QString default_extension = {};
    std::string initial_folder = {};
    QString file_name = {};

    std::optional<std::string> Execute(QWidget* owner);
};

// Templates are offered in the default tools directory.
FileDialog template_dialog(FileDialog::Kind kind);

}  // namespace zorbel
