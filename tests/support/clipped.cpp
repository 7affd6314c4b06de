#include "tests/support/clipped.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionGroupBox>
#include <QTabBar>

namespace test {
namespace {

// The parts of Qt's compound controls are laid out by the controls themselves.
bool is_part(const QWidget& control) {
    const QWidget* parent = control.parentWidget();
    return qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent) ||
           qobject_cast<const QTabBar*>(parent) || qobject_cast<const QAbstractScrollArea*>(parent) ||
           (parent && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()));
}

std::string name_of(const QWidget& control) {
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) text = button->text();
    if (const auto* label = qobject_cast<const QLabel*>(&control)) text = label->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(&control)) text = box->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) text = edit->text() + edit->placeholderText();
    return std::string(control.metaObject()->className()) + " \"" + text.toStdString() + '"';
}

// A title needs as much room behind it as before it.
bool cuts_title(const QGroupBox& box) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    const QRect title = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    return box.fontMetrics().horizontalAdvance(box.title()) > box.width() - 2 * title.left();
}

// The text that an edit box shows at first, or its hint while it is empty.
bool cuts_text(const QLineEdit& edit) {
    const QString text = edit.text().isEmpty() ? edit.placeholderText() : edit.text();
    constexpr int text_margin = 2;  // Qt's own, on each side
    const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
    return edit.fontMetrics().horizontalAdvance(text) > edit.contentsRect().width() - 2 * (frame + text_margin);
}

// By the edges of its parent, or of a view further up that shows a part of it.
bool is_cut_off(const QWidget& control) {
    QRect shown = control.rect();
    for (const QWidget* inner = &control; !inner->isWindow(); inner = inner->parentWidget()) {
        shown = shown.translated(inner->pos()) & inner->parentWidget()->rect();
    }
    return shown.size() != control.size();
}

std::string fault_of(const QWidget& control) {
    if (is_cut_off(control)) return "is cut off";
    // A size that the window sets stands for the content's own; what it shows is looked at below.
    QSize needed = control.minimumSizeHint();
    if (control.minimumWidth() > 0) needed.setWidth(control.minimumWidth());
    if (control.minimumHeight() > 0) needed.setHeight(control.minimumHeight());
    const auto* label = qobject_cast<const QLabel*>(&control);
    if (label && label->wordWrap()) needed.setHeight(label->heightForWidth(label->width()));
    if (control.width() < needed.width() || control.height() < needed.height()) {
        const auto size_text = [](QSize size) {
            return std::to_string(size.width()) + 'x' + std::to_string(size.height());
        };
        return "is " + size_text(control.size()) + ", smaller than its content's " + size_text(needed);
    }
    const auto* box = qobject_cast<const QGroupBox*>(&control);
    if (box && cuts_title(*box)) return "cuts its title";
    const auto* spin_box = qobject_cast<const QAbstractSpinBox*>(&control);
    const auto* edit = spin_box ? spin_box->findChild<QLineEdit*>() : qobject_cast<const QLineEdit*>(&control);
    if (edit && cuts_text(*edit)) return "cuts its text";
    const auto* tabs = qobject_cast<const QTabBar*>(&control);
    if (tabs && tabs->width() < tabs->sizeHint().width()) return "hides tabs";
    return {};
}

}  // namespace

std::vector<std::string> clipped_controls(const QWidget& window) {
    std::vector<std::string> clipped;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisible() || control->isWindow() || is_part(*control)) continue;
        if (const std::string fault = fault_of(*control); !fault.empty())
            clipped.push_back(name_of(*control) + ' ' + fault);
    }
    return clipped;
}

}  // namespace test
