/*
 * Builds the window and runs the encode on a worker thread beside it. What the run wants shown
 * arrives through the RunDisplay overrides, which queue their widget work with post for the
 * window's thread. In the other direction, the run reads atomic flags and the RunControl that the
 * buttons change. When the run returns, its exit code is queued as well, and only then does
 * closeEvent let the window go.
 */
#include "encoder/app/dialog/dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "encoder/app/dialog/labels.h"
#include "encoder/app/dialog/preview.h"
#include "encoder/app/dialog/statistics.h"
#include "encoder/base/version.h"
#include "encoder/passes/settings_log.h"

namespace movra {
namespace {

constexpr const char* about_text = "Turns frame-server scripts and decoder projects into MPEG-2 video streams for DVD.";

// In heights of a line of text, so that they follow the font.
constexpr QSize window_size(66, 56);

QString qt_text(std::string_view text) { return QString::fromUtf8(text); }

QFormLayout* table_in(QWidget* parent) {
    auto* table = new QFormLayout(parent);
    table->setVerticalSpacing(row_spacing);
    table->setHorizontalSpacing(parent->fontMetrics().height());
    return table;
}

// A name of any length can be scrolled and copied, and never widens the window.
QGroupBox* files_group(const EncSettings& settings) {
    // The fields are read-only and have neither frame nor background, so they look like labels.
    // They take the focus by a click only, which keeps them out of the tab order.
    auto* group = new QGroupBox("files");
    QFormLayout* table = table_in(group);
    for (const auto& [label, value] : file_rows(settings)) {
        auto* name = new QLineEdit(qt_text(value));
        name->setReadOnly(true);
        name->setStyleSheet("background: transparent; border: none");
        name->setFocusPolicy(Qt::ClickFocus);
        table->addRow(caption_label(qt_text(label)), name);
    }
    return group;
}

// A run with every option has 30 rows, which two columns hold whole on a small screen.
QGroupBox* settings_group(QGridLayout* rows) {
    rows->setVerticalSpacing(row_spacing);
    rows->setContentsMargins({});
    auto* group = new QGroupBox("settings");
    (new QVBoxLayout(group))->addLayout(rows);
    return group;
}

// In columns of equal length, a caption and its value each; `gap` in pixels.
void add_settings(QGridLayout* table, const SettingRows& rows, int gap) {
    constexpr int most_rows = 15;
    const int count = std::ssize(rows);
    // Both divisions round up: 16 rows give 2 columns of 8, and 31 give 3 columns of at most 11.
    // There must be at least one row, or the second division would be by zero; show_settings sees
    // to that with its "source" row.
    const int columns = (count + most_rows - 1) / most_rows;
    const int per_column = (count + columns - 1) / columns;
    table->setHorizontalSpacing(gap);
    for (int i = 0; i < count; ++i) {
        // Each column of settings takes three of the grid: caption, value and an empty one as a
        // gap. With 15 per column, setting 15 starts again at row 0, in grid column 3.
        const int row = i % per_column, column = 3 * (i / per_column);
        table->addWidget(caption_label(qt_text(rows[i].label)), row, column);
        table->addWidget(plain_label(qt_text(rows[i].value)), row, column + 1);
        if (column > 0) table->setColumnMinimumWidth(column - 1, gap);
    }
    // The empty row below the last takes the spare height, which keeps the settings together at
    // the top.
    table->setRowStretch(per_column, 1);
}

// It doesn't hold up the window's own thread, and goes with the window.
QMessageBox* open_message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                          QMessageBox::StandardButtons buttons) {
    auto* box = new QMessageBox(icon, qt_text(program_title), text, buttons, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, so the caller can still add to the box, and the queued calls of the run go
    // on being served while it is open.
    box->open();
    return box;
}

}  // namespace

Dialog::Dialog(GivenSettings given, RunControl& control, Surroundings surroundings, RunDisplayedFunction* run)
    : control_(control),
      shutdown_flag_(given.shutdown_flag),
      settings_(new QGridLayout),
      preview_(new Preview),
      statistics_(new Statistics),
      suspend_(new QPushButton("suspend")) {
    setWindowTitle(qt_text(program_title));
    setStyleSheet("QGroupBox { font-weight: bold }");
    // With a text height of 15 pixels this asks for 990 by 840, cut down to what the screen has
    // free.
    resize((window_size * fontMetrics().height()).boundedTo(screen()->availableSize()));
    auto* middle = new QHBoxLayout;
    middle->addWidget(settings_group(settings_));
    middle->addWidget(preview_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files_group(given.settings));
    layout->addLayout(middle, 1);
    layout->addWidget(statistics_);
    layout->addLayout(button_row());
    // The run's threads may not ask a widget, so each change is copied to an atomic that they can
    // read.
    connect(statistics_->show_buffer(), &QCheckBox::toggled, this, [this](bool on) { show_buffer_flag_ = on; });

    // Must stay last: the run may call back at once, and by then the widgets have to exist.
    // `given` is moved away here, so nothing after this may use it.
    worker_ = std::thread([this, given = std::move(given), surroundings = std::move(surroundings), run] {
        // The capture runs the whole encode, with its countdowns, on the worker thread. Only the
        // body is queued for the window's thread.
        post([this, code = run(given, control_, *this, surroundings)] {
            // Set before the close, which closeEvent would otherwise refuse.
            exit_code_ = code;
            close();
        });
    });
}

// The quit has to come before the join, which would otherwise wait for the run's natural end.
// Without the join, the destruction of a running std::thread would terminate the program.
Dialog::~Dialog() {
    control_.request_quit();
    worker_.join();
}

QLayout* Dialog::button_row() {
    auto* about = new QPushButton("about  QV");
    auto* shutdown = new QCheckBox("shutdown");
    auto* exit = new QPushButton("exit");
    shutdown->setChecked(shutdown_flag_);
    connect(about, &QPushButton::clicked, this, [this] {
        open_message(this, QMessageBox::Information, qt_text(banner), QMessageBox::Ok)->setInformativeText(about_text);
    });
    connect(shutdown, &QCheckBox::toggled, this, [this](bool on) { shutdown_flag_ = on; });
    connect(suspend_, &QPushButton::clicked, this, &Dialog::toggle_suspension);
    connect(exit, &QPushButton::clicked, this, &Dialog::close);

    auto* row = new QHBoxLayout;
    row->addWidget(about);
    row->addStretch();
    for (QWidget* widget : QWidgetList{shutdown, suspend_, exit}) row->addWidget(widget);
    return row;
}

void Dialog::toggle_suspension() {
    // The button names what the next click will do, not the present state.
    control_.set_suspended(!control_.suspended());
    suspend_->setText(control_.suspended() ? "resume" : "suspend");
}

// The window can't go before the run has returned. Until then a close is refused and becomes a
// question while encoding, or a quit during the countdowns, after which the worker's own queued
// close gets through.
void Dialog::closeEvent(QCloseEvent* event) {
    event->setAccepted(exit_code_.has_value());
    if (exit_code_) {
        // The about box or the question may still be open when the run ends by itself.
        for (QMessageBox* box : findChildren<QMessageBox*>()) box->hide();
    } else if (encoding_) {
        ask_to_quit();
    } else {
        control_.request_quit();
    }
}

void Dialog::ask_to_quit() {
    QMessageBox* question = open_message(this, QMessageBox::Question, "encoding in progress, quit anyway ?",
                                         QMessageBox::Yes | QMessageBox::No);
    question->setDefaultButton(QMessageBox::No);
    // Only "yes" has an effect; any other answer just closes the box. The encode goes on while the
    // question stands.
    connect(question->button(QMessageBox::Yes), &QPushButton::clicked, this, [this] { control_.request_quit(); });
}

// The action runs later, when the caller has long returned, so it must own copies of what it needs
// and hold no references to the caller's arguments. Queued actions run in the order in which they
// were posted.
void Dialog::post(std::function<void()> action) {
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void Dialog::set_text(Control control, const std::string& text) {
    post([this, control, text] { statistics_->set_text(control, qt_text(text)); });
}

void Dialog::set_bar(Control control, int percent) {
    post([this, control, percent] { statistics_->set_bar(control, percent); });
}

void Dialog::set_title_prefix(const std::string& prefix) {
    post([this, prefix] { setWindowTitle(qt_text(prefix) + qt_text(program_title)); });
}

void Dialog::enable_show_buffer(bool enabled) {
    post([this, enabled] {
        statistics_->show_buffer()->setEnabled(enabled);
        // Unchecking a checked box emits toggled, which also clears show_buffer_flag_ and empties
        // the buffer bar.
        if (!enabled) statistics_->show_buffer()->setChecked(false);
    });
}

void Dialog::preview(const Picture& picture, const Geometry& geometry) {
    // Asked first, since a preview that is off should not cost the encode a conversion.
    if (!preview_->preview_on()) return;
    // The conversion is done here, on the calling thread, so the picture is not needed after the
    // return. The queued action holds an image of its own.
    post([this, image = picture_to_bmp(picture, geometry)] { preview_->preview_draw(image); });
}

void Dialog::show_settings(const EncSettings& settings) {
    const Geometry& geometry = settings.geometry;
    // Five significant digits without trailing zeros: 30000/1001 appears as 29.97, and 25 as 25.
    const QString source = QString("%1x%2, %3 fps")
                               .arg(geometry.frame_width)
                               .arg(geometry.source_height)
                               .arg(settings.frame_rate, 0, 'g', 5);
    SettingRows rows = setting_rows(settings);
    rows.insert(rows.begin(), {"source", source.toStdString()});
    post([this, rows = std::move(rows), aspect_ratio = settings.aspect_ratio] {
        add_settings(settings_, rows, fontMetrics().height());
        preview_->set_aspect_ratio(aspect_ratio);
    });
}

void Dialog::encode_ended() {
    // From here on a close no longer asks, and there is nothing left to suspend.
    post([this] {
        encoding_ = false;
        suspend_->setEnabled(false);
    });
}

}  // namespace movra
