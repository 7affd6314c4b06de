/*
 * Tests the window from outside, through clicks, chosen paths, message boxes and the files it
 * leaves. The fixture gives each test a new window and an empty settings folder, and restart
 * closes the window and opens another to show what was kept. A test that provokes a message has to
 * take it with messages, or the fixture fails it at the end. The tests of links also change the
 * search path and run a real install.
 */
#include <QCoreApplication>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>

#include "frontend/window/browser.h"
#include "platform/process.h"
#include "tests/frontend/user.h"
#include "tests/support/clipped.h"

namespace zorbel {
namespace {

using namespace testing;

using Window = User;

TEST_F(Window, EveryPageFitsTheDefaultSize) {
    click({form->CheckBox43, form->CheckBox44, form->CheckBox34});
    QCoreApplication::processEvents();
    EXPECT_EQ(form->geometry().size(), QSize(987, 667));
    EXPECT_LE(form->PageControl1->tabBar()->sizeHint().width(), form->width());
}

// The hidden controls are shown, and each page is looked at in turn.
TEST_F(Window, EveryPageIsWholeAtTheMinimumSizeAndThatFitsASmallScreen) {
    click({form->CheckBox43, form->CheckBox44, form->CheckBox34, form->CheckBox16});
    // The window raises this to its minimum size, so it ends up as small as it can get.
    form->resize(1, 1);
    QCoreApplication::processEvents();
    // boundedTo takes the smaller width and the smaller height, so the result equals the size only
    // if neither exceeds the room.
    EXPECT_TRUE(form->size().boundedTo(test::small_screen_room) == form->size())
        << form->width() << 'x' << form->height();
    const auto expect_whole_pages = [&](QTabWidget* pages) {
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            // The new page gets its layout in the event loop, so its controls can't be measured
            // before this.
            QCoreApplication::processEvents();
            SCOPED_TRACE(pages->tabText(page).toStdString());
            EXPECT_THAT(test::clipped_controls(*form), IsEmpty());
        }
    };
    for (int page = 0; page < form->PageControl1->count(); ++page) {
        form->PageControl1->setCurrentIndex(page);
        SCOPED_TRACE(form->PageControl1->tabText(page).toStdString());
        // Inner tabs are visible only while their outer page is the current one, so they are
        // stepped through here. The outer pages themselves follow after the loop.
        for (QTabWidget* inner : form->PageControl1->widget(page)->findChildren<QTabWidget*>())
            expect_whole_pages(inner);
    }
    expect_whole_pages(form->PageControl1);
}

TEST_F(Window, BoxesDisableAndEnableTheirPartners) {
    TForm1& f = *form;
    using Controls = std::vector<QWidget*>;
    Controls all_but_no_resize(f.RadioButton12to29.begin(), f.RadioButton12to29.end());
    all_but_no_resize.insert(all_but_no_resize.end(), {f.CheckBox16, f.CheckBox17});
    // A row names a box and exactly those controls whose enabled state one click on it flips. The
    // relation isn't always mutual: CheckBox4 flips CheckBox6, Edit4 and Edit5, while CheckBox6
    // flips CheckBox4 and Edit6.
    const std::pair<QCheckBox*, Controls> interlocks[] = {
        {f.CheckBox18, {f.Edit10, f.Edit11}},
        {f.CheckBox4, {f.CheckBox6, f.Edit4, f.Edit5}},
        {f.CheckBox6, {f.CheckBox4, f.Edit6}},
        {f.CheckBox13, {f.CheckBox14}},
        {f.CheckBox14, {f.CheckBox13}},
        {f.CheckBox30, {f.CheckBox31, f.Button41}},
        {f.CheckBox31, {f.CheckBox30}},
        {f.CheckBox36, {f.CheckBox39}},
        {f.CheckBox39,
         {f.CheckBox36, f.CheckBox40, f.CheckBox41, f.CheckBox42, f.Edit32, f.Edit33, f.ComboBox16, f.ComboBox17}},
        {f.CheckBox43, {f.CheckBox44}},
        {f.CheckBox20, {f.CheckBox21}},
        {f.CheckBox21, {f.CheckBox20}},
        {f.CheckBox16, {f.CheckBox17, f.CheckBox19}},
        {f.CheckBox17, {f.CheckBox16, f.CheckBox19}},
        {f.CheckBox19, all_but_no_resize},
        {f.CheckBox22, {f.CheckBox23, f.CheckBox24}},
        {f.CheckBox23, {f.CheckBox22, f.CheckBox24}},
        {f.CheckBox24, {f.CheckBox22, f.CheckBox23}},
    };
    std::map<QWidget*, bool> at_start;
    for (QWidget* control : f.findChildren<QWidget*>()) at_start[control] = control->isEnabled();
    const auto changed = [&] {
        Controls controls;
        for (const auto& [control, enabled] : at_start) {
            // Disabling a container disables its children as well. A child whose parent changed
            // too is left out, so the container stands for all of them.
            if (control->isEnabled() != enabled &&
                control->parentWidget()->isEnabled() == at_start[control->parentWidget()]) {
                controls.push_back(control);
            }
        }
        return controls;
    };
    for (const auto& [box, partners] : interlocks) {
        SCOPED_TRACE(box->text().toStdString());
        click(box);
        EXPECT_THAT(changed(), UnorderedElementsAreArray(partners));
        // The second click must undo the first completely, which also gives the next row the same
        // starting point.
        click(box);
        EXPECT_THAT(changed(), IsEmpty());
    }
}

TEST_F(Window, SettingsComeBackAndForeignKeysStay) {
    EXPECT_EQ(form->pos(), QPoint(241, 85));
    // With no window left, restart has nothing to close. Closing writes the settings and would
    // replace the file prepared on the next line.
    form.reset();
    // The key is found in spite of its capitals, and the quotes keep the blanks around a=b. "high"
    // is no number, so the top stays at its default of 85, while -3000 is accepted as it is.
    config.write("Zorbel.ini", "[text]\nown=1\nSOURCE = \" a=b \" \n\n[Positions]\nFormTop=high\nFormLeft=-3000\n");
    restart();
    EXPECT_EQ(text(form->Edit1), " a=b ");
    EXPECT_EQ(form->pos(), QPoint(-3000, 85));

    form->resize(1000, 700);
    form->move(20, 30);
    form->Edit1->setText(R"(D:\a; b)");
    choose(form->Button2, "/");
    // No path is waiting this time, so the dialog is rejected, and the target chosen before must
    // survive in the file.
    click(form->Button2);  // cancelled
    form->Edit33->clear();
    // Closing the old window writes the file and the new window reads it back, so both directions
    // are checked below.
    restart();
    // The foreign key keeps its place, SOURCE is rewritten as Source, and a value with a semicolon
    // and an inner blank needs no quotes.
    EXPECT_EQ(test::read_file(config / "Zorbel.ini"),
              text_of({"[text]", "own=1", R"(Source=D:\a; b)", R"(Path=C:\program files\zorbel\)", "Target=/",
                       "Average_Bitrate=", "Max_Bitrate=", "Pulldown=", "Audio=/", "Max Bitrate For CQ=", "",
                       "[Positions]", "FormTop=30", "FormLeft=20", "[Size]", "FormHeight=700", "FormWidth=1000"}));
    EXPECT_EQ(form->size(), QSize(1000, 700));
    EXPECT_EQ(text(form->Edit33), "");

    // Nothing can be created below /dev/null, so saving fails. The window must report that and
    // close all the same.
    qputenv("XDG_CONFIG_HOME", "/dev/null");
    EXPECT_TRUE(form->close());
    EXPECT_THAT(messages(), ElementsAre("Zorbel: Unable to write to Zorbel.ini"));
}

TEST_F(Window, ReviewsAFileAndSavesItWithCrLf) {
    // The byte F6 alone is not valid UTF-8, yet it must arrive as ö. The two kinds of line ending
    // are mixed on purpose, and the last line has none.
    choose(form->Button36, source.write("a.ini", "one\ntw\xF6\r\n\tthree"));
    // A name without an extension gets .avs, as the message shows. The failed opening must leave
    // the first text in place, since it is saved below.
    choose(form->Button10, source / "missing");
    EXPECT_THAT(messages(), ElementsAre("Zorbel: Cannot open file " + (source / "missing.avs").string()));
    choose(form->Button22, source / "b");
    EXPECT_EQ(test::read_file(source / "b.avs"), "one\r\ntwö\r\n\tthree");
}

constexpr WebPage web_pages[] = {WebPage::user_guide, WebPage::development, WebPage::support, WebPage::sharpening};

TEST_F(Window, LinksLeadToPagesOfTheDocumentationBuiltAndInstalled) {
    const test::TempFolder installed;
    const std::string install = CMAKE_COMMAND " --install " BUILD_DIR " --prefix " + installed.path().string();
    ASSERT_EQ(platform::run_process({"sh", {"-c", install + " > /dev/null"}}), 0);
    for (const std::filesystem::path& programs : {test::tools_dir, installed / "bin"}) {
        ASSERT_TRUE(exists(programs / "zorbel")) << programs;
        for (WebPage page : web_pages) {
            // toLocalFile gives an empty string for an address that isn't a local file, so a page
            // on the web would fail here.
            EXPECT_TRUE(std::filesystem::is_regular_file(address_of(page, programs).toLocalFile().toStdString()))
                << programs;
        }
    }
    click({form->Button7, form->Button27});
    EXPECT_THAT(messages(), ElementsAre(Contains('\n').Times(17), AllOf(Contains('\n').Times(13), EndsWith(".md"))));
}

// The desktop's opener is a stand-in that notes the page and ends as it is told. The search path holds it alone, or
// nothing.
TEST_F(Window, ALinkThatCantBeShownSaysSo) {
    const test::TempFolder opener;
    const std::string opened = opener / "opened";
    const QByteArray search_path = qgetenv("PATH");
    // Puts the search path back however the test is left, as later tests start programs too.
    const auto restore = qScopeGuard([&] { qputenv("PATH", search_path); });

    const Lines unable = {"Zorbel: Unable to start web browser."};
    const struct {
        const char* exit_code;
        std::string path;
        Lines messages;
    } cases[] = {{"0", opener.path(), {}}, {"4", opener.path(), unable}, {"0", "", unable}};
    // Three outcomes: the opener succeeds, the opener starts but ends with 4, and no opener is
    // found at all.
    for (const auto& [exit_code, path, expected] : cases) {
        SCOPED_TRACE(exit_code + (" on " + path));
        // The script gets by with /bin/sh and its built-in echo, because the search path offers it
        // nothing else.
        opener.write("xdg-open", "#!/bin/sh\necho \"$1\" > " + opened + "\nexit " + exit_code + "\n");
        permissions(opener / "xdg-open", std::filesystem::perms::owner_all);
        // A note left by the case before would otherwise pass for this one.
        std::filesystem::remove(opened);
        qputenv("PATH", path.c_str());
        click(form->Button30);
        Lines shown;  // the opener's end comes later
        // An expected message ends the wait at once and has up to 10 seconds to come. If none is
        // expected, the full 300 ms pass, to give a wrong one time to show up. Each look empties
        // the fixture's list, so the result is kept in shown.
        EXPECT_EQ(QTest::qWaitFor([&] { return !(shown = messages()).empty(); }, expected.empty() ? 300 : 10'000),
                  !expected.empty());
        EXPECT_THAT(shown, ElementsAreArray(expected));
        if (!path.empty()) {
            EXPECT_EQ(test::read_file(opened), address_of(WebPage::development).toString().toStdString() + "\n");
        }
    }

    bool failed = false;
    qputenv("PATH", opener.path().c_str());
    open_in_browser(QUrl::fromLocalFile(DOCS_DIR "/missing.md"), form.get(), [&] { failed = true; });
    // A missing page is reported before the call returns, with no need for the event loop.
    EXPECT_TRUE(failed);
    QTest::qWait(300);
    EXPECT_FALSE(exists(std::filesystem::path(opened))) << "the opener was asked for a missing page";
}

}  // namespace
}  // namespace zorbel
