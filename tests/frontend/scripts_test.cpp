/*
 * Checks the batch line that writes one script for each video, first as text and then by the
 * script that it really produces. The expected line is put together from rows of script and,
 * behind each row, a letter that stands for the exact spacing of its redirection. expected_line()
 * picks rows and letters by denoise mode and size button, size_rows() computes scaling and
 * borders, and line_of() joins them. generate() gives the actual lines of one click, so each
 * comparison starts from an empty list.
 */
#include "platform/text.h"
#include "platform/text_file.h"
#include "tests/frontend/user.h"

namespace zorbel {
namespace {

using namespace testing;

class Scripts : public User {
protected:
    // The line contains the folder of the videos, so it has to be chosen before anything is
    // generated.
    Scripts() { choose(form->Button1, source.path()); }

    // The lines of one click, without its "Exit".
    Lines generate() {
        form->ListBox3->clear();
        click(form->Button34);
        Lines lines = items(form->ListBox3);
        // Relies on the click having added at least the "Exit". With no size chosen that is all
        // there is, and the result is empty.
        lines.pop_back();
        return lines;
    }

    // Rows with a letter for the joiner behind each.
    static std::string line_of(const Lines& rows, std::string_view forms) {
        // A starts the file anew, B to J append with varying blanks, and K ends the line, so it
        // has no "echo" for another row. N marks the place of the script's name.
        const std::map<char, std::string> joiners = {
            {'A', " >N& echo "},    {'B', " >>N& echo "},    {'C', " >> N& echo "},   {'D', " >> N & echo "},
            {'E', " >>N & echo "},  {'F', " >> N &echo "},   {'G', "  >> N & echo "}, {'H', "  >>  N & echo "},
            {'I', "  >>N & echo "}, {'J', "  >>  N& echo "}, {'K', " >> N"}};
        // A row without its letter would make at() throw below, so a mismatch is reported here
        // first.
        EXPECT_EQ(rows.size(), forms.size());
        std::string line = R"(for %%x in ("*.avi") do echo )";
        for (size_t i = 0; i < rows.size(); ++i) {
            std::string joiner = joiners.at(forms.at(i));
            line += rows[i] + joiner.replace(joiner.find('N'), 1, R"("Zorbel_%%x.avs")");
        }
        return line;
    }

    // The line with every text at its default, in the mode 'N'one, 'P'rogressive or 'I'nterlaced.
    std::string expected_line(char mode, int button, const Lines& size_rows) const {
        const std::string tools = R"(("C:\program files\zorbel\\)", denoise = R"(Convolution3D (preset="movieHQ"))";
        Lines rows;
        std::string forms;
        const auto add = [&](const Lines& more, std::string_view their_forms) {
            rows.insert(rows.end(), more.begin(), more.end());
            forms += their_forms;
        };
        if (mode != 'N') add({"LoadPlugin" + tools + R"(Convolution3DYV12.dll"))"}, "A");
        // Whichever row comes first needs the form A, which replaces an older script. Without a
        // denoise plugin that is this row.
        add({"# Don't Load Plugin" + tools + R"(MSharpen.dll"))"}, mode == 'N' ? "A" : "B");
        add({"# Don't Load ReInterploate plugin" + tools + R"(ReInterpolate411.dll"))"},
            mode == 'P' && button == 12 ? "C" : "B");
        add(Lines(3, "# Enter Path To Custom Plugin Here"), "CCD");
        add({"AviSource(\"" + source.path().string() + R"(\%%x"))", "# ReInterpolate411 is turned off"}, "BD");
        // The joiner of the last filter row, for the buttons 12 to 29 and then "No Resize".
        const auto by_target = [&](const char* letters) { return std::string(1, letters[button - 12]); };
        if (mode == 'N') add({"converttoyv12() # for progressive video."}, by_target("EEEEEEEEEEEEEEEEEEB"));
        if (mode == 'P') add({"converttoyv12()", denoise}, "D" + by_target("DDDDDDDDDDDGDDDDDDC"));
        if (mode == 'I') {
            // The fields are split so that odd and even ones are denoised apart, then interleaved
            // and woven into frames again. Six rows need six letters, five fixed and one by
            // button.
            add({"converttoyv12(interlaced=true)", "SeparateFields()", "odd=SelectOdd." + denoise,
                 "evn=SelectEven." + denoise, "Interleave(evn,odd)", "Weave()"},
                "DEDDG" + by_target("IGHGHGHHHHHHGHHHHHJ"));
        }
        // Indexed by the number of rows: none for "No Resize", one for scaling alone, two with
        // borders. There is no entry for more.
        add(size_rows, std::array{"", "C", "FB"}[size_rows.size()]);
        add(Lines(4, "# Enter Custom Command Here"), "CBCC");
        add({"# Don't Sharpen(threshold=10,strength=100,mask=false,highq=true)"}, "K");
        return line_of(rows, forms);
    }

    // What the size leaves of the frame that the button's caption names is border.
    Lines size_rows(int button) const {
        // In button order from 12, in groups of six: full size, then the sizes for CheckBox16,
        // then those for CheckBox17.
        constexpr std::pair<int, int> sizes[] = {
            {352, 240}, {352, 480}, {720, 480}, {352, 288}, {352, 576}, {720, 576}, {336, 224}, {336, 464}, {688, 464},
            {336, 272}, {336, 560}, {688, 560}, {304, 208}, {320, 448}, {656, 448}, {320, 256}, {320, 528}, {672, 544}};
        const auto [width, height] = sizes[button - 12];
        const QStringList caption = size_button(button)->text().split(' ');
        Lines rows = {QString("LanczosResize(%1,%2)").arg(width).arg(height).toStdString()};
        // Button 20 scales to 688 by 464 inside 720 by 480, which leaves (720 - 688) / 2 = 16 at
        // the sides and (480 - 464) / 2 = 8 above and below.
        const int x = (caption[0].toInt() - width) / 2, y = (caption[2].toInt() - height) / 2;
        if (x || y) rows.push_back(QString("AddBorders(%1,%2,%1,%2)").arg(x).arg(y).toStdString());
        return rows;
    }
};

TEST_F(Scripts, EveryModeAtEverySize) {
    TForm1& f = *form;
    const std::pair<QCheckBox*, char> modes[] = {
        {nullptr, 'N'}, {f.CheckBox22, 'P'}, {f.CheckBox23, 'I'}, {f.CheckBox24, 'I'}};
    for (const auto& [box, mode] : modes) {
        if (box) click(box);
        for (int button = 12; button <= 29; ++button) {
            // An overscan box has to be checked before its six buttons are used: CheckBox16 for 18
            // to 23, then CheckBox17 in its place for 24 to 29.
            if (button == 18) click(f.CheckBox16);
            if (button == 24) click({f.CheckBox16, f.CheckBox17});
            click(size_button(button));
            ASSERT_THAT(generate(), ElementsAre(expected_line(mode, button, size_rows(button)))) << button;
        }
        // CheckBox19 stands for "No Resize". It and the mode box are clicked again afterwards, so
        // that each mode starts from the same state.
        click({f.CheckBox17, f.CheckBox19});
        ASSERT_THAT(generate(), ElementsAre(expected_line(mode, 30, {})));
        click(f.CheckBox19);
        if (box) click(box);
    }
    // The folder holds no videos, so the loop has nothing to go through and must not leave a
    // script or a batch behind.
    EXPECT_THAT(source.names(), IsEmpty());
}

TEST_F(Scripts, CheckingAnOverscanBoxClearsTheSizeButUncheckingItDoesNot) {
    click({size_button(14), form->CheckBox16});
    EXPECT_THAT(generate(), IsEmpty());
    // Here the box gets unchecked. The buttons for full sizes come back, but the size of button 20
    // stays in effect until another one is clicked.
    click({size_button(20), form->CheckBox16});
    for (int button = 12; button <= 29; ++button) EXPECT_EQ(size_button(button)->isVisible(), button < 18);
    EXPECT_THAT(generate(), ElementsAre(HasSubstr("AddBorders(16,8,16,8)")));
    click(size_button(12));
    EXPECT_THAT(generate(), ElementsAre(HasSubstr("LanczosResize(352,240)")));
}

TEST_F(Scripts, TextsArriveAsTypedAndASecondClickTakesEffect) {
    TForm1& f = *form;
    const auto folder = source / "100% done & 5%x ^";
    std::filesystem::create_directory(folder);
    source.write(folder.filename().string() + "/a & 50%x.AVI", "");
    choose(f.Button1, folder);
    // The first script has default texts only. It has to be replaced, not extended, by the second
    // click.
    click({f.CheckBox19, f.Button34});

    choose(f.Button43, folder / "p.dll");
    // Redirections, carets, unbalanced quotes, percent signs, the loop's own variable, an empty
    // row and the word "off" would each mean something to echo or the interpreter if they were not
    // escaped.
    const Lines typed = {R"(a = b > 1 && c < 2 | ^ "&>^" %% %x %%x 9%)", "", R"(# 5" disk & "x" > y)", "off"};
    QLineEdit* const boxes[] = {f.Edit27, f.Edit28, f.Edit29, f.Edit30};
    for (int i = 0; i < 4; ++i) set_text(boxes[i], typed[i]);
    click(f.Button34);

    Lines script = platform::read_lines(folder / "Zorbel_a & 50%x.AVI.avs").value();
    // The blanks in front of a redirection are echoed into the script as well, so they are
    // stripped before comparing.
    for (std::string& row : script) row = std::string(platform::trimmed(row));
    // Two plugin rows, three for custom plugins, the source, the ReInterpolate note, the
    // conversion, four custom commands and the sharpening make 13. A leftover of the first script
    // would raise that.
    ASSERT_THAT(script, SizeIs(13));
    // Index 3 is the second of the three custom plugin rows, the one that Button43 fills.
    EXPECT_EQ(script[3], "LoadPlugin(\"" + (folder / "p.dll").string() + "\")");
    EXPECT_EQ(script[5], "AviSource(\"" + folder.string() + R"(\a & 50%x.AVI"))");
    EXPECT_EQ(Lines(script.begin() + 8, script.end() - 1), typed);
    EXPECT_THAT(items(f.ListBox3), ElementsAre(_, "Exit", _, "Exit"));
}

}  // namespace
}  // namespace zorbel
