/*
 * Runs small batch files through the batchrun program and compares the output, the exit code and
 * the files left behind. The working folder and the folder of the batch are separate, so a loop
 * over * doesn't come across the batch itself. The last two tests call the parser and the mask
 * matching directly.
 */
#include <gmock/gmock.h>

#include "standins/batchrun/masks.h"
#include "standins/batchrun/parser.h"
#include "tests/support/process.h"

namespace batchrun {
namespace {

using namespace testing;
using namespace std::string_view_literals;

class Batchrun : public Test {
protected:
    test::Outcome run(std::string_view batch) {
        return test::run_program(test::tools_dir / "batchrun", {elsewhere.write("run.bat", batch)}, folder.path());
    }

    test::TempFolder folder, elsewhere;
};

TEST_F(Batchrun, LoopsOverASortedListThatIsTakenBeforehand) {
    for (const char* name : {"b.AVS", "a.d2v", "C.avs", "d.avsi"}) folder.write(name, "");
    // A folder may match the mask but must not be listed. Neither must d.avsi, whose ending is
    // only longer.
    std::filesystem::create_directory(folder / "folder.avs");
    // The first pass creates za.d2v, which fits the second mask. It doesn't appear in the output
    // because the list was complete before the loop began.
    const auto outcome = run(R"(@FOR %%a in ("*.avs","*.d2v") do @echo %%a& echo new>"z%%a")");
    EXPECT_EQ(outcome.output, "a.d2v\nb.AVS\nC.avs\n");
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(test::read_file(folder / "zC.avs"), "new\r\n");
}

TEST_F(Batchrun, EchoReplacesAppendsAndUndoesEscapes) {
    folder.write("a b", "old");
    // Inside quotes & and ^ are plain text, outside them ^ takes the meaning from the next
    // character. Blanks on both sides of a redirection belong to the text, hence the two at the
    // end of the second line.
    run(R"(echo f("x&y^") >"a b"& echo 5%% ^& ^> ^^ ^" %a >> "a b" &echo  >>"a b")");
    EXPECT_EQ(test::read_file(folder / "a b"), "f(\"x&y^\") \r\n5% & > ^ \" %a  \r\n\r\n");
}

TEST_F(Batchrun, ShowsCommandsReportsFailuresAndGoesOnUntilExit) {
    folder.write("one", "");
    // A failed start, a failing command and a refused line each leave a message, and the batch
    // goes on. Exit works in any case of letters, and what follows it isn't run.
    const auto outcome =
        run("\"no\\tool.exe\"\r\n\r\nfor %%a in (*) do false %%a\r\n@a | b\r\n@Exit\r\necho never\r\n");
    // A command without @ is shown behind an empty line and this prompt. For a loop, both the loop
    // and each command it runs are shown.
    const std::string prompt = '\n' + folder.path().string() + '>';
    EXPECT_EQ(outcome.output,
              prompt + "\"no\\tool.exe\"\nbatchrun: can't start no\\tool.exe: No such file or directory\n" + prompt +
                  "for %a in (*) do false %a\n" + prompt + "false one\nbatchrun: false failed with exit code 1\n" +
                  "batchrun: line 4: there are no pipes and no redirected input\n");
    EXPECT_EQ(outcome.exit_code, 1);
}

TEST_F(Batchrun, NoFileNameBecomesACommand) {
    // Holds the operators of a batch along with substitutions of a Unix shell. The name must still
    // arrive as one argument.
    const std::string hostile = "a & echo x > y %%a ^ $(id) `id` *";
    for (const std::string& name : {hostile, {"b\"&del *"}, {"c\\d"}, {"e\nf"}}) folder.write(name, "");
    const auto names = folder.names();
    // printf repeats its format for each argument, so the brackets show where arguments begin and
    // end. A quoted part joins the text behind it, and "" is an empty argument.
    const auto outcome = run(R"(@for %%a in (*) do @printf [%%s] %%a "%%a"left.wav "")");
    EXPECT_THAT(outcome.output, StartsWith('[' + hostile + "][" + hostile + "left.wav][]batchrun: skipped b"));
    EXPECT_THAT(outcome.output, AllOf(HasSubstr("skipped c"), HasSubstr("skipped e")));
    // Had any name been run as a command, a file would have appeared or vanished.
    EXPECT_EQ(folder.names(), names);
}

TEST_F(Batchrun, DeletesByMaskButTakesAFileNameLiterally) {
    for (const char* name : {"qv_1.WAV", "QV_2.avi", "*.txt", "keep.txt", "a.wav"}) folder.write(name, "");
    // "?.txt" fits only the file called *.txt. Deleting that name as a mask would take keep.txt
    // along. The batch then deletes itself, and its last line must still run.
    run("del QV_*.wav\nfor %%a in (\"?.txt\") do del %%a\ndel \"" + elsewhere.path().string() +
        "\\run.bat\"\necho >after");
    EXPECT_THAT(folder.names(), ElementsAre("QV_2.avi", "a.wav", "after", "keep.txt"));
    EXPECT_THAT(elsewhere.names(), IsEmpty());
}

// Either side of a named pipe waits for the other, so the batch ends only if `start` does not wait.
TEST_F(Batchrun, StartRunsABatchInItsDirectoryWithoutWaiting) {
    elsewhere.write("late.bat", "echo started>pipe");
    const std::string there = elsewhere.path();
    // late.bat names the pipe without a folder, so it finds it only if /d was obeyed. The timeout
    // ends the wait if nothing is ever written.
    const auto outcome = run("@mkfifo \"" + there + "/pipe\"\n@start /min \"ShutDown\"/d\"" + there + "\" \"" + there +
                             "\\late.bat\"\n@timeout 60 cat \"" + there + "/pipe\"");
    EXPECT_EQ(outcome.output, "started\r\n");
}

TEST(BatchParser, RefusesWhatItCannotRunAsMeant) {
    // The sv suffix keeps the zero byte in the last line, which an ordinary string would end at.
    for (std::string_view line :
         {"for %%a in (*"sv, "for %%a in () do x"sv, "for %%a in (*) do"sv, "for a in (*) do x"sv,
          "for %%a in (*) do for %%b in (*) do x"sv, "echo >"sv, "echo a>b>c"sv, "tool > log"sv, "a && b"sv, "del"sv,
          "start /min \"title\""sv, "echo ^"sv, "echo \0"sv}) {
        EXPECT_THROW(parse_line(line), SyntaxError) << line;
    }
}

TEST(Masks, StarsBacktrackAndBracketsAreOrdinary) {
    // The star must not settle for the first .wav but has to run on to the last one.
    EXPECT_TRUE(matches("48k_*.wav", "48K_a.wavleft.wav"));
    EXPECT_TRUE(matches("[a]?*", "[A]x"));
    EXPECT_FALSE(matches("*.wav", "a.wav.ac3"));
    // There is no b to find. A matcher that tried every way to share out the letters among the
    // stars would practically not finish.
    EXPECT_FALSE(matches("*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a')));
}

}  // namespace
}  // namespace batchrun
