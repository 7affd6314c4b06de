/*
 * Checks path translation, program lookup, text files, settings files and record files against the
 * real file system. Apart from the first, each test works in a temporary folder of its own.
 * Devices and named pipes supply what ordinary files can't: a full disk, endless input, and a
 * reader that is missing or slow.
 */
#include "tests/support/files.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "platform/paths.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(Paths, WindowsFormsAreTranslated) {
    const std::string tools = program_folder();
    // Doubled separators shrink to one, and the Windows program folder becomes the real one in any
    // case of letters. It must match as a whole name: zorbel2 only begins like it, so that path
    // just gets its slashes turned.
    const std::pair<std::string, std::string> cases[] = {
        {R"(/films\out\\a b.m2v)", "/films/out/a b.m2v"},
        {R"(C:\Program Files\Zorbel\\Movra_024.exe)", tools + "/Movra_024.exe"},
        {R"(c:\program files\zorbel)", tools},
        {R"(c:\program files\zorbel2\a)", "c:/program files/zorbel2/a"},
    };
    for (const auto& [given, native] : cases) EXPECT_EQ(native_path(given).string(), native);
}

TEST(Paths, ProgramsAreFoundInAnyCaseWithOrWithoutExe) {
    const test::TempFolder folder;
    const auto bare = folder.write("wavi", "");
    // Only the bare name exists so far, so both the capitals and the ending have to be overlooked.
    EXPECT_EQ(find_program(folder / "WAVI.EXE"), bare);
    const auto full = folder.write("Wavi.exe", "");
    // With both files present, the one that has the ending wins.
    EXPECT_EQ(find_program(folder / "wavi.exe"), full);
    // Only .exe may be left off: wavi exists, but it doesn't answer for wavi.bat.
    EXPECT_EQ(find_program(folder / "wavi.bat"), std::nullopt);
}

TEST(TextFiles, AreReadWithEitherEndingAndWrittenWithCrLf) {
    const test::TempFolder folder;
    const auto file = folder.write("a.txt", "one\r\n\ntwo\n");
    TextFile text;
    ASSERT_TRUE(text.open(file, TextFile::Mode::append));
    EXPECT_TRUE(text.write_line("three"));
    // The file is still open here, so the line must have reached it without waiting for a close.
    EXPECT_THAT(test::read_file(file), testing::EndsWith("three\r\n"));
    EXPECT_THAT(read_lines(file).value(), ElementsAre("one", "", "two", "three"));
    EXPECT_EQ(read_lines(folder.path()), std::nullopt);

    TextFile full;
    // This device opens normally but refuses every write for lack of space, so the error has to
    // show in the result of write_line.
    ASSERT_TRUE(full.open("/dev/full", TextFile::Mode::append));
    EXPECT_FALSE(full.write_line("lost"));
}

TEST(TextFiles, ASettingsFileIsARegularFileOfBoundedSize) {
    const test::TempFolder folder;
    const auto small = folder.write("a.ini", "*CQ 4\r\n*NOSMP");
    const auto largest = folder.write("largest", "");
    // Growing the file fills it with zero bytes. They hold no line feed, so the whole file counts
    // as one line.
    std::filesystem::resize_file(largest, largest_settings_file);
    const auto larger = folder.write("larger", "");
    std::filesystem::resize_file(larger, largest_settings_file + 1);
    // Opening a pipe that has no writer would normally block, so the reader must turn it down
    // without waiting.
    mkfifo((folder / "fifo").c_str(), 0600);
    const struct {
        std::filesystem::path file;
        size_t lines;  // 0 for none
        bool too_large;
    } cases[] = {
        {small, 2, false},
        {largest, 1, false},
        {larger, 0, true},
        {folder / "fifo", 0, false},
        {"/dev/zero", 0, false},
        {folder.path(), 0, false},
        {folder / "missing", 0, false},
    };
    for (const auto& [file, lines, too_large] : cases) {
        const SettingsLines read = read_settings_lines(file);
        EXPECT_EQ(read.lines.value_or(std::vector<std::string>()).size(), lines) << file;
        // value_or hides the difference between no value and an empty list, so this is checked
        // separately.
        EXPECT_EQ(read.lines.has_value(), lines > 0) << file;
        EXPECT_EQ(read.too_large, too_large) << file;
    }
}

// The waits end when the pipe is read, or when they are told to stop.
TEST(RecordFiles, APipeIsWaitedForUntilItIsReadOrTheWaitIsStopped) {
    const test::TempFolder folder;
    const auto name = folder / "pipe";
    mkfifo(name.c_str(), 0600);
    int waits = 0;
    // Says no three times and yes on the fourth call, so a wait that is given up leaves waits at
    // 4.
    const auto stopped = [&] { return ++waits > 3; };
    RecordFile file;
    EXPECT_FALSE(file.create(name, stopped));
    EXPECT_EQ(waits, 4);

    // Opened without blocking, as no writer is there yet. From now on the pipe has a reader, and
    // create can succeed.
    const int reader = open(name.c_str(), O_RDONLY | O_NONBLOCK);
    waits = 0;
    ASSERT_TRUE(file.create(name, stopped));
    const std::vector<uint8_t> page(4096, 1);
    // Nobody empties the pipe, so pages go in until it is full. The next append then waits, asks
    // stopped four times and fails.
    while (waits == 0 && file.append(page)) {
    }
    EXPECT_EQ(waits, 4) << "it waited for room, and then gave up";
    std::vector<uint8_t> taken(page.size());
    EXPECT_EQ(read(reader, taken.data(), taken.size()), std::ssize(taken));
    EXPECT_EQ(taken, page);
    close(reader);
}

TEST(RecordFiles, ATemporaryIsExclusiveAndLeavesNothingBehind) {
    const test::TempFolder folder;
    const auto name = folder.write("stale", "left by a run that was killed");
    RecordFile first, second;
    // The stale file is no obstacle, whereas below a second temporary of that name is refused
    // while the first is open.
    ASSERT_TRUE(first.create_temporary(name));
    ASSERT_TRUE(first.append(std::array<uint8_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(second.create_temporary(name));

    std::array<uint8_t, 2> record;
    // Records are counted from 1 and are as long as the buffer: number 2 is bytes 3 and 4. Number
    // 3 would need a sixth byte, so reading it fails.
    ASSERT_TRUE(first.read(2, record));
    EXPECT_THAT(record, ElementsAre(3, 4));
    EXPECT_FALSE(first.read(3, record));
    first.close();
    EXPECT_THAT(folder.names(), IsEmpty());
}

}  // namespace
}  // namespace platform
