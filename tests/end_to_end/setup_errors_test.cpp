// What a batch sees of a run that goes wrong: one line, exit code 1, and no harm done.
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "tests/support/clips.h"
#include "tests/support/process.h"
#include "tests/support/stream_pipe.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using namespace std::chrono_literals;

// Each test gets its own folder with a short clip, a script that opens it and an ini file that
// puts the temporary files, QV01.dbs among them, into the same folder, where the tests can look
// for them.
class Movra : public testing::Test {
protected:
    Movra() {
        test::make_clip(folder / "clip.avi", {.width = 176, .height = 144, .frames = 100});
        folder.write("clip.avs", source);
        folder.write("clip.ini", "*DBPATH .\n*PRIORITY normal");
    }

    test::Process start(const std::string& switches, const std::string& shell_before = "") const {
        // The shell takes the program's path as $0 and replaces itself by it, so signals and the
        // exit code are the program's own, while limits and variables set in shell_before still
        // hold. The switches come last because a test may repeat -i, -o or -ini to override the
        // ones given here.
        const std::string script =
            shell_before + R"(exec "$0" -i clip.avs -o clip.m2v -b 1000 -ini clip.ini )" + switches;
        return test::Process({"sh", {"-c", script, test::tools_dir / "Movra_024"}, folder.path()});
    }

    const std::string source = "AviSource(\"clip.avi\")";
    test::TempFolder folder;
};

TEST_F(Movra, ASetUpErrorGivesItsMessageAndKeepsTheEarlierOutput) {
    folder.write("damaged.avi", test::read_file(folder / "clip.avi").substr(0, 100));
    std::filesystem::resize_file(folder.write("film.m2v", ""), 700 << 20);  // named by mistake; it takes no room
    // Opening a fifo for reading normally blocks until somebody writes to it, so a run that simply
    // opened this one would hang instead of giving its error.
    mkfifo((folder / "fifo").c_str(), 0600);
    // Where the switches name no file of the case, the one written is only a filler. /dev/full can
    // be opened but refuses each write, and /dev/zero never ends, so reading it whole would not
    // return.
    const struct {
        std::string switches, file, content, message;
    } cases[] = {
        {"-i a.avs", "a.avs", source + "\nNonesuch()", "Nonesuch"},
        {"-i a.avs", "a.avs", "AviSource(\"missing.avi\")", "missing.avi"},
        {"-i a.avs", "a.avs", "AviSource(\"damaged.avi\")", "damaged.avi"},
        {"-i a.avs", "a.avs", "a = 1", "can't load movie"},
        {"-i a.d2v", "a.d2v", "nonsense", "can't open d2v file"},
        {"-i a.mpg", "a.mpg", "", "no avs or d2v input"},
        {"-i a.avs", "a.avs", source + ".LanczosResize(100, 96)", "width must be a multiple of 16"},
        {"-i a.avs", "a.avs", source + ".AssumeFPS(15)", "invalid MPEG2 framerate"},
        {"-ini a.ini", "a.ini", "*CHROMAFORMAT 422\n*DBPATH .", "4:2:2 chroma needs YUY2"},
        {"-ini a.ini", "a.ini", "*BIAS high", "can't process ini file: *BIAS"},
        {"-gop twelve 2", "a.ini", "", "can't process command line: -gop"},
        {"-chapter a.txt", "a.txt", "first", "can't process chapter file"},
        {"-chapter missing.txt", "a.txt", "", "can't open chapter file"},
        {"-log /dev/full", "a.txt", "", "can't write to logfile"},
        {"-ini film.m2v", "a.txt", "", "can't process ini file: film.m2v"},
        {"-ini /dev/zero", "a.txt", "", "can't open ini file: /dev/zero"},
        {"-ini fifo", "a.txt", "", "can't open ini file: fifo"},
        {"-chapter film.m2v", "a.txt", "", "can't process chapter file: film.m2v"},
        {"-chapter /dev/zero", "a.txt", "", "can't open chapter file: /dev/zero"},
        {"-chapter fifo", "a.txt", "", "can't open chapter file: fifo"},
    };
    // Stands for the result of an earlier run. It is written once, before the loop, so it has to
    // outlive every failing case.
    folder.write("clip.m2v", "earlier");
    for (const auto& [switches, file, content, message] : cases) {
        SCOPED_TRACE(switches + " " + content);
        folder.write(file, content);
        const auto [exit_code, errors] = start("-silent " + switches).wait();
        EXPECT_EQ(exit_code, 1);
        EXPECT_THAT(errors, AllOf(StartsWith("Movra: ERROR, "), HasSubstr(message), Contains('\n').Times(1)));
        EXPECT_EQ(test::read_file(folder / "clip.m2v"), "earlier");
        EXPECT_THAT(folder.names(), Not(Contains("QV01.dbs")));
    }
}

TEST_F(Movra, ASignalStopsEitherRunAndRemovesItsTemporaryFiles) {
    for (const auto& [signal, switches] : {std::pair(SIGTERM, "-silent"), {SIGINT, "-silent"}, {SIGTERM, ""}}) {
        const test::StreamPipe pipe(folder / "clip.m2v");
        test::Process movra = start(switches, "export QT_QPA_PLATFORM=offscreen; ");
        ASSERT_TRUE(pipe.wait_for_data());
        // Without this the check at the end would prove little: the file has to exist before the
        // signal for its absence to show that it was removed.
        EXPECT_THAT(folder.names(), Contains("QV01.dbs"));
        movra.send(signal);
        // The reader goes on after the signal here, unlike in the test of stuck runs below, where
        // nobody empties the pipe.
        pipe.drain();
        EXPECT_THAT(movra.wait(), testing::FieldsAre(1, HasSubstr("Movra: encoding aborted\n")));
        EXPECT_THAT(folder.names(), Not(Contains("QV01.dbs")));
    }
}

// Neither a pipe that nobody reads nor one that nobody opens holds up a signal, in set-up or in a pass, nor in a
// library that the run waits for.
TEST_F(Movra, ASignalEndsARunThatIsStuck) {
    const struct {
        int signal;
        std::string switches, shell_before;
    } cases[] = {
        {SIGTERM, "-silent -o fifo", ""},
        {SIGINT, "-silent -log fifo", ""},
        {SIGTERM, "-o fifo", "export QT_QPA_PLATFORM=offscreen; "},
        {SIGINT, "-silent -o pipe", ""},
        {SIGTERM, "-o pipe", "export QT_QPA_PLATFORM=offscreen; "},
        {SIGINT, "-silent -i fifo.d2v", ""},  // the decoder waits to open it
        {SIGTERM, "-i fifo.d2v", "export QT_QPA_PLATFORM=offscreen; "},
    };
    for (const char* name : {"fifo", "fifo.d2v"}) mkfifo((folder / name).c_str(), 0600);
    for (const auto& [signal, switches, shell_before] : cases) {
        SCOPED_TRACE(switches);
        const test::StreamPipe pipe(folder / "pipe");
        test::Process movra = start(switches, shell_before);
        // Only the runs that write to the pipe show data. The others block on a fifo, so the
        // temporary file is the sign that they have started; it must be gone after each case, or
        // the next one would stop waiting at once.
        if (switches.ends_with("pipe")) {
            ASSERT_TRUE(pipe.wait_for_data());  // and it fills at once
        } else {
            while (!std::filesystem::exists(folder / "QV01.dbs")) std::this_thread::sleep_for(10ms);
        }
        // Gives the run time to get from its first sign of life to the call that blocks, so that
        // the signal meets it there.
        std::this_thread::sleep_for(300ms);
        const auto signalled = std::chrono::steady_clock::now();
        movra.send(signal);
        EXPECT_THAT(movra.wait(), testing::FieldsAre(1, HasSubstr("Movra: encoding aborted\n")));
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1s);
        EXPECT_THAT(folder.names(), Not(Contains("QV01.dbs")));
    }
}

TEST_F(Movra, AFileSizeLimitAndAClosedPipeAreWriteErrors) {
    const auto write_error = testing::FieldsAre(1, HasSubstr("can't write to output file"));
    // The shell counts the limit in blocks of 512 bytes, so 16 allows 8,192 bytes a file. Going
    // past it raises SIGXFSZ, which by default kills a process; the run must outlive that to
    // report the error and return 1.
    EXPECT_THAT(start("-silent -cq 2", "ulimit -f 16; ").wait(), write_error);

    // A log that has reached the limit already is found out before the earlier output is deleted.
    const std::string full_log(16 * 512, '.');
    folder.write("full.log", full_log);
    folder.write("clip.m2v", "earlier");
    EXPECT_THAT(start("-silent -cq 2 -log full.log", "ulimit -f 16; ").wait(),
                testing::FieldsAre(1, HasSubstr("can't write to logfile")));
    EXPECT_EQ(test::read_file(folder / "clip.m2v"), "earlier");
    EXPECT_EQ(test::read_file(folder / "full.log"), full_log);

    // Held in an optional so that the reading end can be closed while the run is still writing.
    // The next write then fails, and SIGPIPE must not end the run before its message.
    std::optional<test::StreamPipe> pipe(folder / "pipe");
    test::Process movra = start("-silent -o pipe");
    ASSERT_TRUE(pipe->wait_for_data());
    pipe.reset();
    EXPECT_THAT(movra.wait(), write_error);
}

TEST_F(Movra, RunsSilentlyWithoutADisplay) {
    // First no display is named at all, then one where no server is expected to answer. The
    // platform variables are cleared as well, since Qt could otherwise find another way to start.
    // The output is compared whole: the warning must be the only line, and the encode must still
    // succeed.
    for (const std::string display : {"", "export DISPLAY=:31999; "}) {
        EXPECT_THAT(start("-cq 4", "unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; " + display).wait(),
                    testing::FieldsAre(0, "Movra: WARNING, no display, running silently\n"));
    }
}

}  // namespace
