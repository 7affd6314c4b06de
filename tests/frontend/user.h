// A user in front of Zorbel's real window, offscreen and with a fresh settings file.
#pragma once

#include <gmock/gmock.h>

#include <QTimer>

#include "frontend/window/form.h"
#include "tests/support/files.h"

namespace zorbel {

class User : public testing::Test {
protected:
    User();
    ~User() override;

    // Closes the window, if there is one, and opens a new one.
    void restart();

    // Turns to the control's page and clicks it with the mouse. It must be shown and enabled.
    void click(QAbstractButton* control);
    void click(std::initializer_list<QAbstractButton*> controls);

    // Clicks a button that opens a dialog, and confirms that path in it. Any other dialog is cancelled.
    void choose(QAbstractButton* control, const std::filesystem::path& path);

    // Does something once, inside a click that has not returned yet, as soon as the condition holds.
    void when(std::function<bool()> condition, std::function<void()> action);

    QRadioButton* size_button(int number) const { return form->RadioButton12to29.at(number - 12); }
    std::string log() const { return text(form->Memo1); }

    // The message boxes since the last call, as "title: text". Those that no test takes fail it.
    Lines messages() { return std::exchange(messages_, {}); }

    // Dialogs wait for an answer, as if nobody were at the screen, until answer_dialogs().
    void leave_dialogs_open() { answering_ = false; }
    void answer_dialogs() { answering_ = true; }

    test::TempFolder config, source, target;
    std::unique_ptr<TForm1> form;

private:
    void answer_dialog();

    QTimer attention_;
    bool answering_ = true;
    std::optional<std::filesystem::path> answer_;
    Lines messages_;
};

}  // namespace zorbel
