/*
 * Lays out the encoding statistics and updates them by control. Each widget that shows a control's
 * value gets the control's number as its object name, and set_text and set_bar find it by that
 * name, so no pointer to it is kept. The tables of figures decide which control appears where. The
 * finders don't check for a missing widget: a control passed to them needs a named one of the
 * right type, except for the group's caption, which is handled apart.
 */
#include "encoder/app/dialog/statistics.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <optional>
#include <span>

#include "encoder/app/dialog/labels.h"

namespace movra {
namespace {

using enum Control;

// caption_control is set where the caption itself is a control whose text can change during a run,
// and is empty for fixed captions.
struct Figure {
    const char* caption;
    Control value;
    std::optional<Control> caption_control = {};
};

constexpr Figure frame_figures[] = {{"frames", frames}, {"I", i_frames}, {"P", p_frames}, {"B", b_frames}};
constexpr Figure gop_figures[] = {{"length", gop_length}, {"B frames", gop_b_pictures}, {"type", gop_closed}};
constexpr Figure fps_figures[] = {{"current", current_fps}, {"average", average_fps}};
constexpr Figure bitrate_figures[] = {{"current", current_bitrate},
                                      {"minimum", minimum_bitrate},
                                      {"maximum", maximum_bitrate},
                                      {"average", average_bitrate}};
// "pass 1" and "pass 2" are only the first texts of their captions, which set_text can replace
// through the label controls.
constexpr Figure time_figures[] = {{"time used", time_used},
                                   {"time left", time_left},
                                   {"pass 1", first_time, first_time_label},
                                   {"pass 2", second_time, second_time_label},
                                   {"total", total_time}};

// Hands back the same widget with its type kept, so that it can wrap a `new` inside a larger
// expression.
template <class Widget>
Widget* named(Widget* widget, Control control) {
    widget->setObjectName(control_name(control));
    return widget;
}

// Wide enough for that many digits, so that a changing figure moves nothing.
QLabel* figure_label(Control control, int digits) {
    // The dash stands until the first value arrives.
    QLabel* label = named(plain_label("-"), control);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(digits * label->fontMetrics().horizontalAdvance('0'));
    return label;
}

QProgressBar* bar(Control control) {
    auto* bar = named(new QProgressBar, control);
    bar->setTextVisible(false);
    bar->setValue(0);
    return bar;
}

QGroupBox* figure_group(const char* title, std::span<const Figure> figures) {
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(row_spacing);
    int row = 0;
    for (const Figure& figure : figures) {
        QLabel* caption = caption_label(figure.caption);
        grid->addWidget(figure.caption_control ? named(caption, *figure.caption_control) : caption, row, 0);
        grid->addWidget(figure_label(figure.value, 7), row++, 1);
    }
    // The spare height goes below the last row, so that a group of two figures lines up at the top
    // with one of five.
    grid->setRowStretch(row, 1);
    return group;
}

QGroupBox* buffer_group(QCheckBox* show_buffer) {
    auto* group = new QGroupBox("VB Verifier");
    auto* layout = new QVBoxLayout(group);
    QProgressBar* level = bar(buffer_bar);
    layout->addWidget(level);
    layout->addWidget(show_buffer);
    layout->addStretch();
    // Reset on switching either way, so that no old level stays in the bar after it is switched
    // off.
    QObject::connect(show_buffer, &QCheckBox::toggled, level, [level] { level->setValue(0); });
    return group;
}

QLayout* progress_row() {
    QLabel* pass = named(plain_label(), pass_label);
    QFont bold = pass->font();
    bold.setBold(true);
    pass->setFont(bold);

    auto* row = new QGridLayout;
    row->addWidget(pass, 0, 0);
    row->addWidget(named(plain_label(), frame_count), 0, 1);
    // Spans the last two of four columns. In the row below, the bar takes the first three and the
    // percentage the fourth.
    row->addWidget(named(plain_label(), status_line), 0, 2, 1, 2, Qt::AlignRight);
    row->addWidget(bar(progress_bar), 1, 0, 1, 3);
    row->addWidget(figure_label(percentage, 5), 1, 3);
    // The third column takes the spare width, so the pass and the frame count stay together on the
    // left.
    row->setColumnStretch(2, 1);
    row->setHorizontalSpacing(pass->fontMetrics().height());
    return row;
}

}  // namespace

// Used both for naming and for finding, which is why the two can't drift apart. Two widgets of one
// type must not share a control, or only one of them would be found.
QString control_name(Control control) { return QString::number(static_cast<int>(control)); }

Statistics::Statistics()
    : show_buffer_(new QCheckBox("show buffer")),
      group_(new QGroupBox("encoding statistics")),
      warning_(plain_label()) {
    // Stays disabled until the run calls for it through Dialog::enable_show_buffer.
    show_buffer_->setEnabled(false);
    auto* groups = new QHBoxLayout(group_);
    for (QGroupBox* group :
         {figure_group("frames", frame_figures), figure_group("GOP", gop_figures), figure_group("fps", fps_figures),
          figure_group("time", time_figures), figure_group("bitrate", bitrate_figures), buffer_group(show_buffer_)}) {
        // Equal stretch shares the spare width evenly among the groups.
        groups->addWidget(group, 1);
    }

    QLabel* info = named(plain_label(), info_line);
    info->setWordWrap(true);
    info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    warning_->setObjectName("warning");
    warning_->setWordWrap(true);
    warning_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    warning_->setStyleSheet("color: #b35c00; font-weight: bold");
    // Takes no room in the layout until there is a warning to show.
    warning_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(group_);
    layout->addLayout(progress_row());
    layout->addWidget(warning_);
    layout->addWidget(info);
}

void Statistics::set_text(Control control, const QString& text) {
    // The caption is the title of a group box, which a search for a QLabel would not find.
    if (control == statistics_caption) return group_->setTitle(text.trimmed());
    // A warning stays until the next one, above the info line, whose later texts and countdowns would replace it.
    if (control == info_line && text.contains("WARNING")) {
        warning_->setText(text.trimmed());
        return warning_->show();
    }
    auto* label = findChild<QLabel*>(control_name(control));
    label->setText(text);
    // The style follows each new text, so an ordinary line after an error is plain again. The
    // match minds the case: "ERROR, ..." turns red, while "encoding terminated on error..."
    // doesn't.
    if (control == info_line) label->setStyleSheet(text.contains("ERROR") ? "color: #d32f2f; font-weight: bold" : "");
}

void Statistics::set_bar(Control control, int percent) {
    // QProgressBar ignores a value outside its range, so without the clamp a percentage of 130
    // would leave the bar where it was instead of filling it.
    findChild<QProgressBar*>(control_name(control))->setValue(std::clamp(percent, 0, 100));
}

}  // namespace movra
