/*
 * Drives the real dialog and its preview through their buttons and labels, on Qt's offscreen
 * platform. The DialogRun tests start an encode in a workspace folder, wait by polling while Qt
 * handles its events, and read the info line, whose countdown is held at its first number. Where a
 * test has to catch the encode midway, the output goes to a pipe that the test leaves unread until
 * it is ready. The Preview tests need no encode: they check the colours of converted pictures and
 * the size at which an image is shown.
 */
#include "encoder/app/dialog/dialog.h"

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <future>

#include "encoder/app/dialog/preview.h"
#include "encoder/app/dialog/statistics.h"
#include "tests/encoder/app/workspace.h"
#include "tests/support/clipped.h"
#include "tests/support/stream_pipe.h"

namespace movra {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// Handles events while it waits, for at most 300 s, and returns as soon as the condition holds.
bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 300'000); }

// Finds the button by its caption without the '&' that marks a shortcut key. Hidden buttons are
// passed over, so one of the same name in a closed message box doesn't get the click. On failure
// only this function returns; the test goes on.
void click(const QWidget& window, const QString& caption) {
    for (auto* button : window.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text().remove('&') == caption)
            return QTest::mouseClick(button, Qt::LeftButton);
    }
    FAIL() << "no button " << caption.toStdString();
}

// The real window. Its countdowns stand still, so it stays open until the test closes it.
class DialogRun : public testing::Test {
protected:
    void start(const std::string& switches, const std::string& ini_lines = "") {
        // Returns only once a quit is requested, so a countdown never gets past its first number,
        // and a test that doesn't end the dialog would leave the run waiting here.
        const auto stand_still = [this](std::chrono::milliseconds nap) {
            while (!control.quit_requested()) std::this_thread::sleep_for(nap);
        };
        dialog.emplace(folder.given(switches, ini_lines), control,
                       Surroundings{stand_still, [] { return false; }, &errors});
        dialog->show();
    }

    std::string text(Control control) const {
        return dialog->findChild<QLabel*>(control_name(control))->text().toStdString();
    }

    bool eventually_shows(const std::string& info) const {
        return eventually([&] { return text(Control::info_line).find(info) != std::string::npos; });
    }

    // Waits for the window to close by itself or after a click. -1 stands for a dialog that has
    // closed without an exit code.
    int exit_code() {
        EXPECT_TRUE(eventually([&] { return !dialog->isVisible(); }));
        return dialog->exit_code().value_or(-1);
    }

    test::Workspace folder{{.width = 176, .height = 144, .frames = 100}};
    RunControl control;
    std::ostringstream errors;
    // Declared last and so destroyed first: its surroundings use the control and the error stream
    // above.
    std::optional<Dialog> dialog;
};

TEST_F(DialogRun, ShowsATwoPassRunAndWritesTheBytesOfTheSilentOne) {
    // The reference stream, from the same clip and settings but without a window.
    ASSERT_EQ(run_silently(folder.given("-o silent.m2v"), control), 0);
    test::StreamPipe pipe("clip.m2v");
    start("");
    ASSERT_TRUE(pipe.wait_for_data());

    click(*dialog, "suspend");
    auto stream = std::async([&] { return pipe.drain(); });
    // The drain ends only with the stream, so a timeout shows that the suspended run has not
    // finished it.
    EXPECT_EQ(stream.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    click(*dialog, "resume");
    // get() blocks the thread that handles the window's events, so the encode must reach its end
    // without them. Comparing inside EXPECT_TRUE keeps a mismatch from printing both streams.
    EXPECT_TRUE(stream.get() == test::read_file("silent.m2v"));

    ASSERT_TRUE(eventually_shows(" ( 5) encoding finished..."));
    EXPECT_EQ(text(Control::pass_label), "pass 2");
    EXPECT_EQ(text(Control::frames), "100");
    EXPECT_EQ(dialog->windowTitle().toStdString(), "100%  Movra - MPEG2 encoder");
    EXPECT_THAT(dialog->findChildren<QLabel*>(), Contains(testing::Property(&QLabel::text, "1000 kbit/s")));
    click(*dialog, "exit");
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(DialogRun, KeepsAWarningInSightThroughTheCountdown) {
    start("-b 20");
    ASSERT_TRUE(eventually_shows(" ( 5) encoding finished..."));
    const QLabel* warning = dialog->findChild<QLabel*>("warning");
    EXPECT_TRUE(warning->isVisible());
    EXPECT_THAT(warning->text().toStdString(),
                testing::MatchesRegex("WARNING, average bitrate [0-9]+ kbit/s, .* 20 kbit/s"));
    click(*dialog, "exit");
    EXPECT_EQ(exit_code(), 0);
    EXPECT_THAT(errors.str(), HasSubstr("Movra: " + warning->text().toStdString()));
}

// Every option that shows a row of its own, and a warning: the window is still whole at its minimum size.
TEST_F(DialogRun, IsWholeAtItsMinimumSizeAndThatFitsASmallScreen) {
    start(
        "-b 20 -b3 -closedgops -dvsource -bff -lossless -avsreload -avsmemory 512 -aq 2 -bias 30 -priority low -log "
        "clip.log",
        "*LUMGAIN 1\n*ADAPTIVEMATRIX\n*INTRAVLC 1\n*CHAPTER 1\n10\n*ZONE 1\n0 50 0.8\n*PANSCAN 1\n30 -20 12\n"
        "*SHIFT 2\n*MASK 8 16\n*NOENDCODE");
    ASSERT_TRUE(eventually_shows("encoding finished..."));
    // Qt doesn't let a window shrink below its minimum size, so this request ends at exactly that
    // size.
    dialog->resize(1, 1);
    QApplication::processEvents();
    // boundedTo takes the smaller width and the smaller height, so the result equals the size only
    // if both fit.
    EXPECT_TRUE(dialog->size().boundedTo(test::small_screen_room) == dialog->size())
        << dialog->width() << 'x' << dialog->height();
    EXPECT_THAT(test::clipped_controls(*dialog), testing::IsEmpty());
    EXPECT_TRUE(dialog->findChild<QLabel*>("warning")->isVisible());
    click(*dialog, "exit");
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(DialogRun, CountsASetUpErrorDown) {
    start("-i other.avs");
    EXPECT_TRUE(eventually_shows(" (9) ERROR, can't find input file: other.avs"));
    // No encode is under way, so the window closes without asking. That also has to request the
    // quit that the held countdown waits for.
    dialog->close();
    EXPECT_EQ(exit_code(), 1);
    EXPECT_THAT(errors.str(), HasSubstr("can't find input file"));
}

TEST_F(DialogRun, AsksBeforeItQuitsEvenWhenSuspended) {
    test::StreamPipe pipe("clip.m2v");
    start("");
    // With data in the pipe the encode has surely begun, and closing the window has something to
    // ask about.
    ASSERT_TRUE(pipe.wait_for_data());
    click(*dialog, "suspend");
    // Something has to read on while the run is ended, since a writer can block on a full pipe and
    // not notice the quit.
    auto stream = std::async([&] { return pipe.drain(); });
    EXPECT_THAT(folder.names(), Contains("QV01.dbs"));

    dialog->close();
    EXPECT_EQ(dialog->findChild<QMessageBox*>()->text().toStdString(), "encoding in progress, quit anyway ?");
    click(*dialog, "No");
    EXPECT_TRUE(dialog->isVisible() && !control.quit_requested());

    click(*dialog, "exit");
    click(*dialog, "Yes");
    EXPECT_EQ(exit_code(), 1);
    // Quitting midway also removes the temporary file that was there before the question.
    EXPECT_THAT(folder.names(), Not(Contains("QV01.dbs")));
}

TEST(Preview, ShowsTrueColours) {
    const struct {
        Geometry geometry;
        std::array<uint8_t, plane_count> samples;
        QRgb colour;
    } cases[] = {{{16, 576, ChromaFormat::yuv420}, {145, 54, 34}, qRgb(0, 255, 1)},
                 {{16, 16, ChromaFormat::yuv422}, {235, 128, 128}, qRgb(255, 255, 255)},
                 {{16, 1080, ChromaFormat::yuv420}, {63, 102, 240}, qRgb(255, 1, 0)}};
    // The green of 576 rows fits the BT.601 matrix and the red of 1080 rows fits BT.709, so the
    // matrix has to follow the height. For the red, 1.164 * (63 - 16) + 1.793 * (240 - 128) is
    // about 255.
    for (const auto& [geometry, samples, colour] : cases) {
        Picture picture(geometry);
        for (int plane = 0; plane < plane_count; ++plane) {
            const int half = geometry.plane_size(plane) / 2;
            // Only the lower half gets the colour. The two pixels checked below lie on either side
            // of the edge, so a picture that is upside down or shifted by a row fails.
            std::fill_n(picture[plane] + half, half, samples[plane]);
        }
        const QImage image = picture_to_bmp(picture, geometry);
        EXPECT_EQ(image.size(), QSize(16, geometry.source_height));
        EXPECT_NE(image.pixel(15, geometry.frame_height / 2 - 1), colour);
        EXPECT_EQ(image.pixel(15, geometry.frame_height / 2), colour);
    }
}

TEST(Preview, KeepsTheAspectRatioAtEveryZoom) {
    Preview preview;
    preview.set_aspect_ratio(AspectRatio::standard_4_3);
    preview.show();
    const auto* view = preview.findChild<QGraphicsView*>();
    // Measured anew at each call, as the zoom changes the view's transform.
    const auto shown = [&] { return view->transform().mapRect(view->scene()->itemsBoundingRect()).size(); };
    QImage image(720, 576, QImage::Format_RGB32);
    image.fill(Qt::red);

    click(preview, "preview on");
    preview.preview_draw(image);
    // Taken before zooming in, when scroll bars could make the viewport smaller.
    const int height = view->viewport()->height();
    EXPECT_NEAR(shown().height(), height, 2);
    click(preview, "zoom in");
    // Zooming in doubles the size. 720x576 is 5:4, so 4:3 needs the width stretched by 16/15: a
    // height of 300 gives 600 rows and 800 columns.
    EXPECT_NEAR(shown().width(), 2 * height * 4 / 3, 4);
    click(preview, "preview off");
    EXPECT_TRUE(shown().isEmpty());
}

}  // namespace
}  // namespace movra

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Must be set before the QApplication is made, which picks its platform then. The tests need
    // no screen this way.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
