/*
 * Plays the person at the screen for the window tests. A click that opens a modal dialog doesn't
 * return until the dialog ends, so a repeating timer looks for the active dialog from inside that
 * click and answers it. choose leaves a path for the timer before it clicks, and the timer takes
 * it away again. Texts of message boxes gather until messages takes them, and the destructor fails
 * a test that left some behind.
 */
#include "tests/frontend/user.h"

#include <QApplication>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTest>

namespace zorbel {

constexpr std::chrono::milliseconds glance_interval{5};

User::User() {
    // Has to come before restart, because the window built there reads its settings from this
    // folder.
    qputenv("XDG_CONFIG_HOME", config.path().c_str());
    restart();
    QObject::connect(&attention_, &QTimer::timeout, [this] { answer_dialog(); });
    attention_.start(glance_interval);
}

User::~User() { EXPECT_THAT(messages_, testing::IsEmpty()); }

void User::restart() {
    if (form) form->close();
    // The new window is built before the assignment destroys the old one, so the two exist
    // together for a moment.
    form = std::make_unique<TForm1>();
    form->show();
}

void User::click(QAbstractButton* control) {
    // Climbs from the control to the window and turns every tab widget on the way, so a control on
    // nested pages is reached too.
    for (QWidget* page = control; page; page = page->parentWidget()) {
        if (auto* pages = qobject_cast<QStackedWidget*>(page->parentWidget())) {
            qobject_cast<QTabWidget*>(pages->parentWidget())->setCurrentWidget(page);
        }
    }
    QApplication::processEvents();
    ASSERT_TRUE(control->isVisible() && control->isEnabled()) << control->text().toStdString();
    // A wide box reacts only on its indicator and text, so a click in its middle could miss.
    constexpr int indicator_centre = 7;
    QTest::mouseClick(control, Qt::LeftButton, {}, {indicator_centre, control->height() / 2});
}

void User::click(std::initializer_list<QAbstractButton*> controls) {
    for (QAbstractButton* control : controls) click(control);
}

void User::choose(QAbstractButton* control, const std::filesystem::path& path) {
    answer_ = path;
    click(control);
    // answer_dialog empties the answer when it uses it, so one that is still there means that no
    // file dialog came up.
    EXPECT_FALSE(answer_) << "no dialog asked for " << path;
}

void User::when(std::function<bool()> condition, std::function<void()> action) {
    auto* timer = new QTimer(form.get());
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (!condition()) return;
        // Stopped first, since the action may run an event loop in which the timer would fire
        // again.
        timer->stop();
        action();
    });
    timer->start(glance_interval);
}

void User::answer_dialog() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !answering_) return;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        messages_.push_back((box->windowTitle() + ": " + box->text()).toStdString());
    } else if (answer_) {
        // The exchange uses the path up, so a second file dialog in the same click is cancelled.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(std::exchange(answer_, {})->c_str());
        return dialog->accept();
    }
    dialog->reject();
}

}  // namespace zorbel

// The programs that the window starts inherit the offscreen platform.
int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    // The platform is picked when the application object is built, so this can't come later.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
