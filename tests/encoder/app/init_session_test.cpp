/*
 * Sets up sessions in a workspace folder and checks which files they create, keep, share or refuse
 * to touch. Each call of set_up adds a Run with its own display, reporter and control, and returns
 * the failure's message, or an empty string on success. The runs stay open in a list until a test
 * clears it, so several can hold their files at once, and clearing it shows what is left behind.
 */
#include "encoder/app/init_session.h"

#include <gmock/gmock.h>

#include <list>

#include "tests/encoder/app/workspace.h"

namespace movra {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;

class InitSession : public testing::Test {
protected:
    // The order matters: the reporter is built on the display and the errors, and the session on
    // the reporter and the control.
    struct Run {
        Display display;
        std::ostringstream errors;
        Reporter reporter{display, errors};
        RunControl control;
        Session session{reporter, control};
    };

    // The failure's message. The session stays open.
    std::string set_up(const std::string& switches = "", const std::string& ini_lines = "") {
        try {
            init_session(runs.emplace_back().session, folder.given(switches, ini_lines));
            return "";
        } catch (const Failure& failure) {
            return failure.message();
        }
    }

    test::Workspace folder;
    // A list, because its elements stay in place as it grows, and the parts of a Run refer to each
    // other.
    std::list<Run> runs;
};

TEST_F(InitSession, OpensTheFilesAndLeavesOnlyThoseToKeep) {
    folder.write("chapters", "00:00:00.200");
    ASSERT_EQ(set_up("-log my.log -lossless -matrix qv -chapter chapters", "*SCENEFILE\n*FRAMELOG\n*CHAPTER 1\n8"), "");
    // Frame 5 comes from the chapter file and 8 from the ini lines; both sources end up in one
    // map.
    EXPECT_THAT(runs.back().session.settings.chapter_map, ElementsAre(5, 8));
    EXPECT_THAT(runs.back().errors.str(), HasSubstr("WARNING, no tables for matrix qv"));
    EXPECT_THAT(test::read_file("my.log"), HasSubstr("WARNING, no tables for matrix qv"));
    // Read while the session is still open, so the heading must have reached the file by the end
    // of the set-up.
    EXPECT_EQ(test::read_file("framelog.txt"),
              " frame  type  length  enc.type  %   scantype\r\n" + std::string(44, '-') + "\r\n");
    // Closing the session removes its temporary files; the lossless and dbs files are not among
    // the names below.
    runs.clear();
    EXPECT_THAT(folder.names(), ElementsAre("chapters", "clip.avi", "clip.avs", "clip.ini", "clip.m2v", "clip_scd.txt",
                                            "framelog.txt", "my.log"));
}

TEST_F(InitSession, RunsSideBySideShareNoTemporaryFile) {
    folder.write("QV01.dbs", "left by a run that crashed");
    // Eight open runs take all the names there are, although a file of one such name was already
    // lying there.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(set_up("-lossless"), "");
    EXPECT_THAT(folder.names(), IsSupersetOf({"QV01.dbs", "QV08.dbs", "QVtmp.lls", "QVtmp8.lls"}));
    EXPECT_THAT(set_up(), HasSubstr("no free name"));
    EXPECT_THAT(set_up("-1pass"), HasSubstr("no free name")) << "it falls back to two passes";
    // This run needs no dbs file, so it succeeds although the names are used up.
    EXPECT_EQ(set_up("-cq 4"), "");
}

TEST_F(InitSession, HarmsNoFileWhenItFails) {
    const std::string script = test::read_file("clip.avs");
    folder.write("clip.m2v", "earlier");
    std::filesystem::create_symlink("clip.avs", "link");
    // clip_scd.txt is where *SCENEFILE writes. Here it is the script itself under a second name,
    // so comparing paths would not be enough to notice it.
    std::filesystem::create_hard_link("clip.avs", "clip_scd.txt");
    // A directory of that name can't be opened for writing, which makes *FRAMELOG fail.
    std::filesystem::create_directory("framelog.txt");
    const struct {
        const char *switches, *ini_lines, *message;
    } cases[] = {
        {"-o .\\clip.avs", "", "can't overwrite an input file"},
        {"-o clip.avi", "", "can't overwrite an input file"},
        {"-o link", "", "can't overwrite an input file"},
        {"-o clip.ini", "", "can't overwrite an input file"},
        {"-log clip.avs", "", "can't overwrite an input file"},
        {"", "*SCENEFILE", "can't overwrite an input file"},
        {"-log ./clip.m2v", "", "can't use one file for two outputs"},
        {"-o new -log ./new", "", "can't use one file for two outputs"},
        {"", "*ADAPTIVEMATRIX", "can't find matrix.dll"},
        {"-o .", "", "can't open output file"},
        {"-o nowhere/a.m2v -log nowhere/log", "", "can't open output file"},
        {"-o clip.avs/a.m2v", "*DBPATH clip.avs", "can't open output file"},
        {"", "*DBPATH clip.avs", "can't open dbs file"},
        {"-log /dev/full", "", "can't write to logfile"},
        {"-lossless", "*LLPATH nowhere", "can't open lossless file, invalid path?"},
        {"-log nowhere/log", "", "can't open logfile"},
        {"", "*FRAMELOG", "error opening framelog file"},
    };
    for (const auto& [switches, ini_lines, message] : cases) {
        EXPECT_THAT(set_up(switches, ini_lines), HasSubstr(message)) << switches << ini_lines;
        // Most cases leave clip.m2v as the output, so a set-up that emptied it before a later step
        // failed would be caught here.
        EXPECT_EQ(test::read_file("clip.m2v"), "earlier");
        EXPECT_EQ(test::read_file("clip.avs"), script);
        // Closes the failed session, so that no case starts with files still held by the one
        // before.
        runs.clear();
    }
}

}  // namespace
}  // namespace movra
