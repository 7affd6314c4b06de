/*
 * Compares the command lines that the buttons add to the batch lists, character by character, with
 * lines built here. The fixture fills in the output directories first, because each line takes its
 * paths from the fields at the moment of the click. Every expected command starts from loop(),
 * which wraps a program of the tools directory in a "for" over file masks. The clicks within a
 * test build on each other, since boxes stay checked and lists keep their lines until they are
 * cleared.
 */
#include "tests/frontend/user.h"

namespace zorbel {
namespace {

using namespace testing;

class BatchLines : public User {
protected:
    BatchLines() {
        // The directories come with and without a closing backslash. One is added either way, so
        // "E:\" gives "E:\\" in the pulldown lines.
        form->Edit8->setText(R"(D:\out)");
        form->Edit12->setText(R"(E:\)");
        form->Edit15->setText(R"(D:\audio)");
    }

    // The returned text opens a double quote before the program's path, so the command has to
    // close it right after the program's name, as in: ssrc.exe" --rate 48000.
    static std::string loop(const std::string& masks, const std::string& command) {
        return "for %%a in (" + masks + R"() do "C:\program files\zorbel\\)" + command;
    }
};

TEST_F(BatchLines, EncodeLinesFollowThePassMode) {
    TForm1& f = *form;
    f.Edit2->setText("5000");
    f.Edit3->setText("8000");
    f.ComboBox19->setEditText("1.40");
    // A dialog closed without a file must not add a line, or the list below would start with one
    // too many.
    click(f.Button3);  // cancelled
    const std::vector<QAbstractButton*> mode_changes = {f.CheckBox43, f.CheckBox44, f.CheckBox45, f.CheckBox34};
    for (QAbstractButton* change : mode_changes) {
        // The template is chosen before the mode changes, so the first round shows the mode that
        // the window starts in.
        choose(f.Button3, source / "a.ini");
        click(change);
    }
    EXPECT_FALSE(f.Button3->isVisible() || f.CheckBox33->isChecked() || f.Edit2->isVisible());
    choose(f.Button11, source / "a.ini");

    // Only the tail depends on the mode. The typed 5000 and 8000 appear in the first line alone,
    // and the 1.40 from ComboBox19 only in the two lines with a quality factor.
    const auto line = [&](const std::string& rates) {
        return loop(R"("*.avs","*.d2v")", R"(Movra_024.exe" -i "%%a" -o "D:\out\%%a.m2v")") + rates + " -ini \"" +
               (source / "a.ini").string() + '"';
    };
    EXPECT_THAT(items(f.ListBox5),
                ElementsAre(line(" -b 5000 -maxbitrate 8000"),
                            line(" -cq_maxbitrate 5.000 -maxbitrate 8500 -cq_pfactor 1.00 -cq_bfactor 1.40"),
                            line(" -cq 5.000 -cq_pfactor 1.00 -cq_bfactor 1.40"), line("")));
    EXPECT_EQ(items(f.ListBox2), items(f.ListBox5));
    click({f.CheckBox33, f.Button3});
}

TEST_F(BatchLines, PulldownLines) {
    // These two are used by Button20 only, and arrive as typed. The other three buttons have fixed
    // rates.
    form->Edit13->setText("24");
    form->Edit14->setText("30");
    click({form->Button17, form->Button18, form->Button19, form->Button20});
    const auto line = [](const std::string& rates) {
        return loop(R"("*.m2v")", R"(DGPulldown.exe" "%%a" -srcfps )" + rates + R"( -o "E:\\%%a_dgpulldown.m2v")");
    };
    EXPECT_THAT(items(form->ListBox4), ElementsAre(line("23.976 -destfps 29.97"), line("23.976 -destfps 25.00"),
                                                   line("25.00 -destfps 29.97"), line("24 -destfps 30")));
}

TEST_F(BatchLines, AudioSequences) {
    TForm1& f = *form;
    const auto wav = [](const std::string& command) { return loop(R"("*.wav")", command); };
    const auto extract = [](const std::string& to) { return loop(R"("*.avs")", R"(wavi.exe" "%%a" )" + to); };
    // Ends just before the output name, because the destination differs: the working folder in a
    // sequence that goes on to the encoder, the audio directory in an export.
    const std::string resample = wav(R"(ssrc.exe" --rate 48000 --normalize --twopass --dither 0 "%%a" )");
    // The steps in order: extract to QVaudio_, resample to 48k_QVaudio_, delete the first file
    // and, once the encoder has read it, the second. Deleting the first before encoding keeps the
    // "*.wav" mask from picking it up too.
    const std::string w = extract(R"("QVaudio_%%a.wav")"), s = resample + R"("48k_%%a")", dq = "del QVaudio_*",
                      dw = "del 48k_QVaudio_*.wav";
    const auto expect_lines = [&](std::initializer_list<QAbstractButton*> clicks, const Lines& lines) {
        // Only the list is emptied. Checked boxes carry over from one call to the next, which the
        // export cases at the end rely on.
        f.ListBox5->clear();
        click(clicks);
        EXPECT_EQ(items(f.ListBox5), lines);
    };

    // No bit rate has been picked yet, so the caption "AC3 BITRATE" of the box lands in the line.
    // From index 7 on it is 448.
    expect_lines({f.Button21},
                 {w, s, dq, wav(R"(aften.exe" "%%a" -acmod 2 -readtoeof 1 -b AC3 BITRATE "D:\audio\%%a.ac3")"), dw});
    f.ComboBox3->setCurrentIndex(7);
    const std::string surround = wav(R"(aften.exe" "%%a" -acmod 7 -readtoeof 1 -b 448 "D:\audio\)");
    expect_lines({f.Button26}, {w, s, dq, surround + R"(%%a.ac3")", dw});
    // The centre needs both side files and the bass needs the centre, so the order is fixed. The
    // merge takes left, centre, right, left, right, bass, the channel order that the encoder is
    // given for mode 7.
    expect_lines({f.Button25},
                 {w, s, dq, wav(R"(sox.exe" -V "%%a" -r 48000 -c1 "%%a"left.wav avg -l)"),
                  wav(R"(sox.exe" -V "%%a" -r 48000 -c1 "%%a"right.wav avg -r)"),
                  wav(R"(soxmix.exe" -V "%%a"left.wav "%%a"right.wav -r 48000 -c1 "%%a"center.wav)"),
                  wav(R"(sox.exe" -V -v 0.5 "%%a"center.wav "%%a"lfe.wav lowp 150)"),
                  wav(R"(sox.exe" -V -M "%%aleft.wav" "%%acenter.wav" "%%aright.wav" "%%aleft.wav" "%%aright.wav")"
                      R"( "%%alfe.wav" -c6 -t wav "%%asurroundfile.wav")"),
                  surround + R"(6_channel_surround%%a.ac3")", dw, "del _Zorbel_*"});
    // With neither export box checked the button adds nothing.
    expect_lines({f.Button38}, {});
    expect_lines({f.CheckBox20, f.Button38},
                 {extract(R"("QV_%%a.wav")"), resample + R"("D:\audio\48k_%%a")", "del QV_*"});
    // Clicking CheckBox20 again unchecks it. What is left exports straight to the audio directory,
    // without resampling and so without a file to delete.
    expect_lines({f.CheckBox20, f.CheckBox21, f.Button38}, {extract(R"("D:\audio\%%a.wav")")});
}

TEST_F(BatchLines, ADoubleQuoteInADirectoryIsRefusedBeforeAnythingIsAdded) {
    // Inside a quoted path this text would end the quotes, and "& del" would become a command of
    // its own.
    form->Edit15->setText(R"(a" & del "*)");
    form->Edit1->setText(R"(b"c)");
    click({form->Button21, form->Button4});
    // Each button names the directory it objects to: Button21 the one for audio, Button4 the one
    // for the videos.
    EXPECT_THAT(messages(), ElementsAre(AllOf(HasSubstr("double quote"), EndsWith("*")), EndsWith("b\"c")));
    EXPECT_THAT(items(form->ListBox5), IsEmpty());
}

}  // namespace
}  // namespace zorbel
