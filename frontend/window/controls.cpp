/*
 * Builds the controls of the pages, with hint, size and style-sheet kind already set, and carries
 * text between them and std::string. The builders give back widgets without a parent, so the
 * caller has to put them into a layout or under a parent that then owns them. Builders nest, as in
 * note(), which marks a paragraph(), which wraps a label(). Batch lists also keep a hidden mark on
 * their closing lines, which close_batch() sets in one run and reads in the next.
 */
#include "frontend/window/controls.h"

#include <QStyleOptionFrame>
#include <algorithm>

namespace zorbel {
namespace {

constexpr int number_width = 72;
constexpr int browse_width = 32;
// True on the items that close_batch() has appended as closing lines. Items without a value for
// this role read as false.
constexpr int closing_line_role = Qt::UserRole;

template <class Control>
Control* hinted(Control* control, const QString& hint) {
    control->setToolTip(hint);
    return control;
}

// The style sheet picks controls by their kind.
template <class Control>
Control* of_kind(const char* kind, Control* control) {
    // Set while the control is new, before it is polished, since Qt does not apply a property
    // selector again when the property changes later.
    control->setProperty("kind", kind);
    return control;
}

// Wide enough for the text that it starts with, in the font of the style sheet.
class StartingTextEdit : public QLineEdit {
public:
    explicit StartingTextEdit(const QString& text) : QLineEdit(text), starting_text_(text) {}

    // Measured on each call, since the style sheet's font may arrive after construction. It uses
    // the starting text and not the current one, so typing does not move the layout.
    QSize minimumSizeHint() const override {
        constexpr int text_margin = 2;  // Qt's own, on each side
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QSize text(fontMetrics().horizontalAdvance(starting_text_) + 2 * text_margin, fontMetrics().height());
        const QSize needed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this);
        return QLineEdit::minimumSizeHint().expandedTo({needed.width(), 0});
    }

private:
    QString starting_text_;
};

}  // namespace

UpDownEdit::UpDownEdit(int value, int lowest, int highest) : lowest_(lowest), highest_(highest) {
    lineEdit()->setText(QString::number(value));
    setFixedWidth(number_width);
}

void UpDownEdit::stepBy(int steps) {
    // Text that is no int counts as 0. The sum is made in 64 bits, so a step up from 2147483647
    // can't overflow before the clamp. With a range of 1 to 100, one step down from a typed 500
    // gives 100, since 499 is still too high.
    const qint64 value = qint64{text().toInt()} + steps;
    lineEdit()->setText(QString::number(std::clamp<qint64>(value, lowest_, highest_)));
}

QPushButton* button(const QString& caption, const QString& hint) { return hinted(new QPushButton(caption), hint); }

QPushButton* main_button(const QString& caption, const QString& hint) { return of_kind("main", button(caption, hint)); }

QPushButton* browse_button(const QString& hint) {
    QPushButton* control = of_kind("browse", button("--", hint));
    control->setFixedWidth(browse_width);
    return control;
}

QCheckBox* check_box(const QString& caption, const QString& hint) { return hinted(new QCheckBox(caption), hint); }

QRadioButton* radio_button(const QString& caption, const QString& hint) {
    return hinted(new QRadioButton(caption), hint);
}

QLineEdit* edit(const QString& text, const QString& hint) { return hinted(new StartingTextEdit(text), hint); }

QLineEdit* number_edit(const QString& text, int max_length) {
    QLineEdit* box = edit(text);
    box->setFixedWidth(number_width);
    if (max_length > 0) box->setMaxLength(max_length);
    return box;
}

QComboBox* combo_box(const QStringList& items, const QString& hint) {
    auto* box = new QComboBox;
    box->setEditable(true);
    // This needs the line edit that setEditable() creates. Without Qt's default completer, typed
    // text is not completed to a list item.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(number_width);
    box->addItems(items);
    return hinted(box, hint);
}

QComboBox* showing(const QString& text, QComboBox* box) {
    // The index goes first because it overwrites the edit text. For text not in the list
    // findText() gives -1, which empties the box, and the next line then fills it.
    box->setCurrentIndex(box->findText(text));
    box->setEditText(text);
    return box;
}

QComboBox* factor_box() {
    QComboBox* box = combo_box({"4.00", "3.80", "3.60", "3.40", "3.20", "3.00", "2.80", "2.60", "2.40", "2.20", "2.00",
                                "1.90", "1.80", "1.70", "1.60", "1.50", "1.40", "1.30", "1.25", "1.20", "1.15", "1.10",
                                "1.05", "1.00", "0.95", "0.90", "0.85", "0.80", "0.75", "0.70", "0.60", "0.50"});
    box->setFixedWidth(number_width);
    return showing("1.00", box);
}

QLabel* label(const QString& text) { return new QLabel(text); }

QLabel* paragraph(const QString& text) {
    QLabel* control = label(text);
    control->setWordWrap(true);
    return control;
}

QLabel* note(const QString& text) { return of_kind("note", paragraph(text)); }

QLabel* heading(const QString& text) { return of_kind("heading", label(text)); }

QListWidget* list_box() {
    auto* list = new QListWidget;
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);  // it takes the room that the controls leave
    return list;
}

QPlainTextEdit* memo(const QString& text) {
    auto* control = new QPlainTextEdit(text);
    control->setLineWrapMode(QPlainTextEdit::NoWrap);
    control->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    control->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return control;
}

void set_enabled(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls) control->setEnabled(enabled);
}

void set_visible(std::initializer_list<QWidget*> controls, bool visible) {
    for (QWidget* control : controls) control->setVisible(visible);
}

// Checking leaves exclusivity on, so Qt clears the rest of the group. Unchecking lifts it for the
// one call and then puts back what was there.
void set_checked(QAbstractButton* control, bool checked) {
    const bool exclusive = control->autoExclusive();
    control->setAutoExclusive(exclusive && checked);  // or Qt would keep one button of the group checked
    control->setChecked(checked);
    control->setAutoExclusive(exclusive);
}

void uncheck(std::initializer_list<QAbstractButton*> controls) {
    for (QAbstractButton* control : controls) set_checked(control, false);
}

std::string text(const QLineEdit* box) { return box->text().toStdString(); }
std::string text(const QComboBox* box) { return box->currentText().toStdString(); }
std::string text(const UpDownEdit* box) { return box->text().toStdString(); }

std::string text(const QPlainTextEdit* memo) {
    // The raw text keeps non-breaking spaces, which toPlainText() would turn into plain ones. No
    // line break follows the last line.
    QString raw = memo->document()->toRawText();
    return raw.replace(QChar::ParagraphSeparator, "\r\n").replace(QChar::LineSeparator, "\r\n").toStdString();
}

void set_text(QLineEdit* box, const std::string& text) { box->setText(QString::fromStdString(text)); }

void append(QListWidget* list, const std::string& line) {
    list->addItem(QString::fromStdString(line));
    list->scrollToBottom();
}

void append(QListWidget* list, const Lines& lines) {
    for (const std::string& line : lines) append(list, line);
}

Lines items(const QListWidget* list) {
    Lines lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

// The list keeps old closing lines in view, and just the returned batch drops them. With items A,
// B and closing line E, the first call returns A, B, E. If C is then added, the next call returns
// A, B, C, E, while the list shows A, B, E, C, E.
Lines close_batch(QListWidget* list, const Lines& closing) {
    Lines batch;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        if (!item->data(closing_line_role).toBool()) batch.push_back(item->text().toStdString());
    }
    for (const std::string& line : closing) {
        append(list, line);
        list->item(list->count() - 1)->setData(closing_line_role, true);
        batch.push_back(line);
    }
    return batch;
}

}  // namespace zorbel
