// The kinds of control that the pages are made of, and the few things that handlers do with them.
#pragma once

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "frontend/batch_text.h"

namespace zorbel {

// An edit box with arrows. The range limits the arrows only: what is typed stays as it is.
class UpDownEdit : public QAbstractSpinBox {
public:
    UpDownEdit(int value, int lowest, int highest);

    using QAbstractSpinBox::lineEdit;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    int lowest_, highest_;
};

QPushButton* button(const QString& caption, const QString& hint = {});
QPushButton* main_button(const QString& caption, const QString& hint = {});  // the one that a page or group is for
QPushButton* browse_button(const QString& hint);
QCheckBox* check_box(const QString& caption, const QString& hint = {});
QRadioButton* radio_button(const QString& caption, const QString& hint = {});
QLineEdit* edit(const QString& text = {}, const QString& hint = {});
QLineEdit* number_edit(const QString& text = {}, int max_length = 0);
QComboBox* combo_box(const QStringList& items, const QString& hint = {});  // editable, and at its first item
QComboBox* showing(const QString& text, QComboBox* box);
QComboBox* factor_box();  // the factors of the P and B quantisers
QLabel* label(const QString& text);
QLabel* paragraph(const QString& text);
QLabel* note(const QString& text);
QLabel* heading(const QString& text);
QListWidget* list_box();
QPlainTextEdit* memo(const QString& text = {});

template <class Button>
Button* checked(Button* control) {
    control->setChecked(true);
    return control;
}

template <class Control>
Control* disabled(Control* control) {
    control->setEnabled(false);
    return control;
}

template <class Control>
Control* hidden(Control* control) {
    control->hide();
    return control;
}

void set_enabled(std::initializer_list<QWidget*> controls, bool enabled);
void set_visible(std::initializer_list<QWidget*> controls, bool visible);

// A check box runs its handler if this changes it. A radio button may be the last checked one of its group.
void set_checked(QAbstractButton* control, bool checked);
void uncheck(std::initializer_list<QAbstractButton*> controls);

std::string text(const QLineEdit* box);
std::string text(const QComboBox* box);
std::string text(const UpDownEdit* box);
std::string text(const QPlainTextEdit* memo);  // with CR LF between its lines
void set_text(QLineEdit* box, const std::string& text);

void append(QListWidget* list, const std::string& line);
void append(QListWidget* list, const Lines& lines);
Lines items(const QListWidget* list);

// Appends the lines that end a batch and returns the batch: all items but the closing lines of earlier runs, behind
// whose "Exit" nothing would be reached.
Lines close_batch(QListWidget* list, const Lines& closing);

}  // namespace zorbel
