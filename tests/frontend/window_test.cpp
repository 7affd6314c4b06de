#include <QCoreApplication>
#include <QTabBar>

#include "tests/frontend/user.h"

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

TEST_F(Window, BoxesDisableAndEnableTheirPartners) {
    TForm1& f = *form;
    using Controls = std::vector<QWidget*>;
    Controls all_but_no_resize(f.RadioButton12to29.begin(), f.RadioButton12to29.end());
    all_but_no_resize.insert(all_but_no_resize.end(), {f.CheckBox16, f.CheckBox17});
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
        click(box);
        EXPECT_THAT(changed(), IsEmpty());
    }
}

TEST_F(Window, SettingsComeBackAndForeignKeysStay) {
    EXPECT_EQ(form->pos(), QPoint(241, 85));
    form.reset();
    config.write("Zorbel.ini", "[text]\nown=1\nSOURCE = \" a=b \" \n\n[Positions]\nFormTop=high\nFormLeft=-3000\n");
    restart();
    EXPECT_EQ(text(form->Edit1), " a=b ");
    EXPECT_EQ(form->pos(), QPoint(-3000, 85));

    form->resize(1000, 700);
    form->move(20, 30);
    form->Edit1->setText(R"(D:\a; b)");
    choose(form->Button2, "/");
    click(form->Button2);  // cancelled
    form->Edit33->clear();
    restart();
    EXPECT_EQ(test::read_file(config / "Zorbel.ini"),
              text_of({"[text]", "own=1", R"(Source=D:\a; b)", R"(Path=C:\program files\zorbel\)", "Target=/",
                       "Average_Bitrate=", "Max_Bitrate=", "Pulldown=", "Audio=/", "Max Bitrate For CQ=", "",
                       "[Positions]", "FormTop=30", "FormLeft=20", "[Size]", "FormHeight=700", "FormWidth=1000"}));
    EXPECT_EQ(form->size(), QSize(1000, 700));
    EXPECT_EQ(text(form->Edit33), "");

    qputenv("XDG_CONFIG_HOME", "/dev/null");
    EXPECT_TRUE(form->close());
    EXPECT_THAT(messages(), ElementsAre("Zorbel: Unable to write to Zorbel.ini"));
}

TEST_F(Window, ReviewsAFileAndSavesItWithCrLf) {
    choose(form->Button36, source.write("a.ini", "one\ntw\xF6\r\n\tthree"));
    choose(form->Button10, source / "missing");
    EXPECT_THAT(messages(), ElementsAre("Zorbel: Cannot open file " + (source / "missing.avs").string()));
    choose(form->Button22, source / "b");
    EXPECT_EQ(test::read_file(source / "b.avs"), "one\r\ntwö\r\n\tthree");
}

TEST_F(Window, LinksLeadToPagesOfTheDocumentation) {
    for (WebPage page : {WebPage::user_guide, WebPage::development, WebPage::support, WebPage::sharpening}) {
        EXPECT_TRUE(exists(std::filesystem::path(DOCS_DIR) / address_of(page).fileName().toStdString()));
    }
    click({form->Button7, form->Button27});
    EXPECT_THAT(messages(), ElementsAre(Contains('\n').Times(17), AllOf(Contains('\n').Times(13), EndsWith(".md"))));
}

}  // namespace
}  // namespace zorbel
