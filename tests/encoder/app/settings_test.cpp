/*
 * Runs ini text and switches through the encoder's settings steps and checks what is finally in
 * force. A test's strings go to read_settings, then working_settings, then fit_to_source with the
 * measures of an imagined clip, so no video is opened. The table tests collect warnings, log rows
 * and the message of a failure in one list, and look there for the lines they expect. The tests
 * that need single fields call the same helpers and compare the returned settings directly.
 */
#include <gmock/gmock.h>

#include "encoder/app/settings_rules.h"
#include "encoder/passes/settings_log.h"
#include "tests/support/process.h"

namespace movra {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::Pair;

// Rate code 3 is 25 frames a second, so the default clip lasts 2000 / 25 = 80 seconds.
struct Clip {
    int width = 720;
    int height = 576;
    int rate_code = 3;
    int frames = 2000;
};
// Rate code 1 is 23.976, a rate that pulldown accepts; the frame count stays at 2000.
constexpr Clip film = {720, 480, 1};

// The folder goes when this returns, so read_settings must have finished with the ini file by
// then. The switches come after -ini, which lets a test override it with -noini or a second -ini.
GivenSettings given_by(const std::string& ini, const std::string& switches) {
    const test::TempFolder folder;
    const std::string ini_name = folder.write("a.ini", ini);
    return read_settings(test::words_of("-i a.avs -o a.m2v -ini " + ini_name + " " + switches));
}

// Stands in for opening a source: the size, rate and length must be set before fit_to_source runs.
// A failure in working_settings comes before any about the picture's size.
EncSettings in_force(const GivenSettings& given, const Clip& clip, Warnings& warnings) {
    EncSettings settings = working_settings(given, warnings);
    settings.geometry = checked_geometry({{clip.width, clip.height}}, InputType::script, given.chroma_format);
    settings.frame_rate_code = clip.rate_code;
    // The code indexes the table unchecked, so a clip needs a valid one.
    settings.frame_rate = frame_rate_table[clip.rate_code];
    settings.source_frame_count = clip.frames;
    fit_to_source(settings, given, warnings);
    return settings;
}

// The default bitrate is there because settings with neither a rate nor a quantizer fail. Warnings
// are dropped, so a test of them calls the other overload.
EncSettings in_force(const std::string& ini, const std::string& switches = "-b 4000") {
    Warnings warnings;
    return in_force(given_by(ini, switches), {}, warnings);
}

struct Case {
    std::string ini;
    std::string switches;
    std::vector<std::string> expected;  // among the rows of the log, the warnings and the failure
    Clip clip = {};
};

// The list itself is passed as the warnings, so those given before a failure are kept beside its
// message. Rows that a case doesn't name are ignored, which lets it list just what it is about.
void check(const std::vector<Case>& cases) {
    for (const Case& one : cases) {
        std::vector<std::string> lines;
        try {
            const SettingRows rows = setting_rows(in_force(given_by(one.ini, one.switches), one.clip, lines));
            for (const auto& [label, value] : rows) lines.push_back(label + "=" + value);
        } catch (const Failure& failure) {
            lines.push_back(failure.message());
        }
        EXPECT_THAT(lines, testing::IsSupersetOf(one.expected)) << one.ini << " with " << one.switches;
    }
}

// The first case has words that are no known switch, and they are passed over. In the template,
// tabs and CRLF are accepted, while the indented *NOSCENE and the longer *NOSCENES don't count as
// the key, so scene detection stays on.
TEST(Settings, DefaultsAndATemplateOfZorbel) {
    const std::string ini =
        "*MATRIX     mpeg standard\r\n*BITRATE   5000\r\n*MAXBITRATE   8000\r\n*PROFILE     best\r\n*DC_PREC\t10\r\n"
        "*LOGFILE D:\\my logs\\Movra log.txt\r\n*CLOSEDGOPS\r\n*GOP    12 1\r\n*DVSOURCE\r\n*ASPECT     4:3\r\n"
        "*BIAS  20\r\n*PRIORITY     low\r\n*AQ      2\r\n*INTRAVLC      0\r\n*CHROMAFORMAT      422\r\n"
        "Write your own line here\r\n *NOSCENE\r\n*NOSCENES\r\n";
    check({
        {"",
         "stray -bitrate 1 -b 4000",
         {"mode=2 pass VBR", "bitrate=4000 kbit/s", "max. bitrate=9800 kbit/s", "bias=0", "profile=normal",
          "GOP=auto, up to 15, 2 B", "interlacing=auto detect, TFF", "aspect ratio=16:9", "DC precision=9",
          "level=Main", "priority=idle"}},
        {ini,
         "",
         {"matrix=mpeg standard", "bitrate=5000 kbit/s", "max. bitrate=8000 kbit/s", "profile=best", "DC precision=10",
          "GOP=12, 1 B, closed", "interlacing=DV source, BFF", "aspect ratio=4:3", "bias=20", "priority=low", "AQ=2",
          "intra VLC=0", "chroma format=422", "scene detection=on"}},
        {ini, "-noini -b 3000", {"profile=normal"}},
    });
    // The space in the path shows that the value runs to the end of the line, without its CRLF.
    EXPECT_EQ(in_force(ini).log_name, "D:\\my logs\\Movra log.txt");
}

// A switch replaces the ini's choice of mode but not its other values: -1pass leaves constant
// quantizer mode and still takes the ini's bitrate of 3000. A switch that chooses no mode, such as
// -maxbitrate, leaves the mode alone.
TEST(Settings, TheCommandLineOverridesTheIniFile) {
    check({
        {"*CQ 5", "-b 3000", {"mode=2 pass VBR"}},
        {"*CQ_MAXBITRATE 5\n*BITRATE 3000", "-1pass", {"mode=1 pass VBR"}},
        {"*CQ_MAXBITRATE 5\n*BITRATE 3000", "-maxbitrate 7000", {"mode=CQ, MBR", "max. bitrate=7000 kbit/s"}},
        {"*1PASS\n*FILESIZE 9", "-b 3000", {"mode=1 pass VBR", "bitrate=3000 kbit/s"}},
        {"*1PASS\n*BITRATE 3000", "-2pass", {"mode=2 pass VBR"}},
        {"*1PASS\n*CQ_PFACTOR 1.25", "-cq 3.5 -cq_bfactor 2", {"mode=CQ", "quantizer=3.500", "P, B factor=1.25, 2.00"}},
        {"*DVSOURCE", "-cq 4 -progressive", {"interlacing=progressive"}},
        {"*INTERLACED\n*BFF", "-cq 4 -nointerlaced -tff", {"interlacing=auto detect, TFF"}},
        {"*NOSCENE", "-cq 4 -scene", {"scene detection=on"}},
    });
}

// Profile names match in any case, but file names must keep theirs. The failure names the switch
// in lower case, however it was typed.
TEST(Settings, SwitchesAreReadInAnyCaseAndTheirValuesAsTyped) {
    check({
        {"*CQ 5", "-B 4000 -MAXBITRATE 8000", {"mode=2 pass VBR", "bitrate=4000 kbit/s", "max. bitrate=8000 kbit/s"}},
        {"", "-Cq 3 -GOP 12 1 -ClosedGops -PROFILE Best", {"mode=CQ", "GOP=12, 1 B, closed", "profile=best"}},
        {"", "-cq 4 -MATRIX Mine", {"can't process command line: -matrix"}},
    });

    const GivenSettings given =
        read_settings(test::words_of("-NoIni -I My.AVS -O D:\\Out.M2V -LOG Log.TXT -NOSMP -SILENT"));
    EXPECT_EQ(given.settings.input_name, "My.AVS");
    EXPECT_EQ(given.settings.output_name, "D:\\Out.M2V");
    EXPECT_EQ(given.settings.log_name, "Log.TXT");
    EXPECT_FALSE(given.settings.smp_flag);
    EXPECT_TRUE(given.silent_flag && given.no_ini_flag);
}

// Numbers too large for their type are clamped, not refused: the huge GOP becomes 36. Without *B3
// its 3 B become 2, and with *B3 a GOP of 2 still has room for just 1. Frame ranges include both
// ends, so 1 to 999 is 999 frames, one short of what a single pass needs.
TEST(Settings, AreClampedAndBroughtIntoAgreement) {
    check({
        {"*AUTOGOP 99\n*B3", "-cq 1e30 -dc_prec -3", {"GOP=auto, up to 18, 3 B", "quantizer=31.000", "DC precision=8"}},
        {"*AUTOGOP 12", "-cq 4 -gop 99999999999999999999 3", {"GOP=36, 2 B"}},
        {"*B3", "-cq 4 -gop 2 3", {"GOP=2, 1 B"}},
        {"*INTERLACED\n*PROGRESSIVE", "-cq 4", {"interlacing=interlaced, TFF"}},
        {"", "-cq 4 -matrix HVSbest", {"matrix=mpeg", "no tables for matrix hvsbest, using matrix mpeg"}},
        {"", "-b 900 -1pass -frames 1 999", {"mode=2 pass VBR", "1 pass VBR needs 1000 frames, using 2 passes"}},
        {"*FRAMES 0 9", "-b 900 -1pass -frames all", {"mode=1 pass VBR"}, {.frames = 1000}},
    });

    // The default -b 4000 overrides *CQ, and the quantizer and its factors then return to 4, 1 and
    // 1.
    const EncSettings vbr =
        in_force("*CQ 9\n*CQ_PFACTOR 2\n*CQ_BFACTOR 2\n*LUMGAIN 1\n*ADAPTIVEMATRIX\n*SCENEFILE\n*NOSCENE");
    EXPECT_THAT((std::array{vbr.cq_value, vbr.p_factor, vbr.b_factor}), ElementsAre(4, 1, 1));
    EXPECT_FALSE(vbr.adaptive_matrix_flag || vbr.scd_file_flag);
    EXPECT_FALSE(in_force("*LOSSLESS", "-cq 4").lossless_flag);
    // Frames 0 to 44 are 45 frames, too few for SMP; one more is enough.
    EXPECT_FALSE(in_force("*SMP\n*FRAMES 0 44").smp_flag);
    EXPECT_TRUE(in_force("*SMP\n*FRAMES 0 45").smp_flag);
    EXPECT_EQ(in_force("*CPU auto").simd_level, detect_simd_level());

    Warnings warnings;
    // ElementsAre with one matcher also proves that no second warning is given.
    const EncSettings pulled = in_force(given_by("*DVSOURCE", "-cq 4 -pulldown"), film, warnings);
    EXPECT_TRUE(pulled.progressive_flag && !pulled.interlaced_flag && !pulled.dv_source_flag);
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("interlacing is ignored")));
}

// The level is the lowest that fits the size, the frame rate and the maximum bitrate. Pulldown
// counts at the displayed rate, so 720x576 at 24 leaves Main level once it is shown at 30.
TEST(Settings, LevelAndRates) {
    // For -filesize, frames 1000 to 5000 end at the clip's last, 1999, which leaves 1000 frames or
    // 40 seconds: 40000 x 1024 x 8 / 40 is 8192 kbit/s. The film case divides by 2000 / 23.976
    // seconds, so pulldown doesn't change the duration.
    check({
        {"", "-b 12000", {"bitrate=9800 kbit/s", "bitrate lowered to the maximum of 9800 kbit/s"}},
        {"", "-b 900 -maxbitrate 15000", {"level=Main"}},
        {"", "-b 900 -maxbitrate 15001", {"level=High-1440"}},
        {"", "-b 9e9 -maxbitrate 9e9", {"level=High", "bitrate=80000 kbit/s", "max. bitrate=80000 kbit/s"}},
        {"*MAXBITRATE 999999", "-b 900", {"level=Main", "max. bitrate=15000 kbit/s"}},
        {"", "-b 900", {"level=High-1440", "max. bitrate=60000 kbit/s"}, {352, 288, 6}},
        {"", "-b 900", {"level=High"}, {1920, 1080, 5}},
        {"", "-b 900", {"level=High", "size and framerate are beyond High level"}, {1920, 1080, 6}},
        {"", "-b 900", {"level=Main"}, {720, 576, 2}},
        {"", "-b 900 -pulldown", {"level=High-1440"}, {720, 576, 2}},
        {"", "-filesize 40000 -frames 1000 5000", {"bitrate=8192 kbit/s"}},
        {"", "-filesize 40000 -pulldown", {"bitrate=3928 kbit/s", "level=Main"}, film},
        {"", "-filesize 1e99 -frames 0 0", {"bitrate=9800 kbit/s"}},
    });
    EXPECT_TRUE(in_force("*MAXBITRATE 999999").unlimited_pictures);
}

// Several cases hold two faults to fix their order: the ini file before the command line, a
// missing bitrate before the chroma format, and width before height.
TEST(Settings, TheFirstFaultIsReported) {
    check({
        {"*AVSMEMORY   \n*BIAS x", "-b x", {"can't process ini file: *AVSMEMORY"}},
        {"*CQ nan", "", {"can't process ini file: *CQ"}},
        {"*GOP 12\n2", "", {"can't process ini file: *GOP"}},
        {"*CHAPTER 2000000000\n5\n*CQ 4", "", {"can't process ini file: *CHAPTER"}},
        {"*CUSTOMMATRIX\n8 16 19", "", {"can't process ini file: *CUSTOMMATRIX"}},
        {"", "-b -maxbitrate 8000", {"can't process command line: -b"}},
        {"", "-b 4000k", {"can't process command line: -b"}},
        {"", "-cq 4 -gop 12.5 2", {"can't process command line: -gop"}},
        {"", "-cq 4 -matrix mine", {"can't process command line: -matrix"}},
        {"", "-cq 4 -profile", {"can't process command line: -profile"}},
        {"", "-cq 4 -ini /", {"can't open ini file: /"}},
        {"*CHROMAFORMAT 444", "", {"no bitrate or file size given"}},
        {"*CHROMAFORMAT 444", "-cq 4", {"chroma format 4:4:4 not yet implemented"}},
        {"", "-cq 4", {"width and height can't be 0"}, {16, 0}},
        {"", "-cq 4", {"width must be a multiple of 16"}, {1930, 100}},
        {"", "-cq 4", {"height must be a multiple of 16"}, {1936, 100}},
        {"", "-cq 4", {"width can't be more than 1920"}, {1936, 1168}},
        {"", "-cq 4", {"height can't be more than 1152"}, {1920, 1168}},
        {"", "-cq 4 -pulldown", {"pulldown needs a framerate of 23.976 or 24"}},
        {"", "-cq 4 -frames 2000 3000", {"no frames to encode"}},
        {"", "-cq 4", {"no frames to encode"}, {.frames = 0}},
    });

    // Or a batch would hang in a window.
    EXPECT_TRUE(given_by("*ZONE 1\n*SILENT", "").silent_flag);
    // The missing value of -b neither throws here nor stops the reading, and the next switch isn't
    // taken as its value.
    EXPECT_TRUE(given_by("", "-b -silent").silent_flag);
}

TEST(Settings, KeysOfSeveralValues) {
    std::string matrices = "*CUSTOMMATRIX\n";
    // Entries run from 0 to 381 in steps of 3, beyond both ends of the allowed 8 to 255; commas
    // and blank lines separate them.
    for (int i = 0; i < 128; ++i) matrices += std::to_string(3 * i) + (i % 8 < 7 ? ", " : "\n\n");
    // Frames 10 to 99999 become 10 to 1999, and chapters and zones are fitted to that range. The
    // first zone starts at 10 instead of 0, the second ends at 1999 with its factor cut to 10, and
    // the reversed one, 50 to 40, is dropped.
    const EncSettings settings = in_force(matrices +
                                          "*FRAMES 10 99999\n*LASTIFRAME\n*CHAPTER 3\n5\n700 the chase\n2000\n"
                                          "*ZONE 3\n0 20 0.5\n1990 2147483647 1e30\n50 40 2\n"
                                          "*PANSCAN 1\n30 -9999 12\n*SHIFT -1e10\n*MASK 8 16 1 2 300\n");
    EXPECT_THAT(std::span(settings.base_matrices.intra_matrix).first(4), ElementsAre(8, 8, 8, 9));
    EXPECT_EQ(settings.base_matrices.nonintra_matrix[0], 192);
    EXPECT_EQ(settings.base_matrices.nonintra_matrix[63], 255);
    EXPECT_THAT(settings.chapter_map, ElementsAre(700, 1999));
    EXPECT_THAT(settings.zones, ElementsAre(FieldsAre(10, 20, 0.5), FieldsAre(1990, 1999, 10)));
    EXPECT_THAT(settings.pan_scan, ElementsAre(Pair(30, FieldsAre(-2048, 12))));
    EXPECT_THAT(settings.shift_and_mask, FieldsAre(-1152, 8, 16, ElementsAre(1, 2, 255)));
    EXPECT_THAT(in_force("*MASK 8 16 black").shift_and_mask.mask_fill, ElementsAre(16, 128, 128));
}

}  // namespace
}  // namespace movra
