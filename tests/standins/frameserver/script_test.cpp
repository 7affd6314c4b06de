/*
 * Feeds short scripts to the frame server and checks the frames, the clip format or the error text
 * that comes back. The fixture paints one small clip when it is built, and most tests put the line
 * that opens it in front of their own script. Scripts that should work are judged by their result,
 * and scripts that should fail by the exact message and line number. The last test asks for the
 * source file of a script directly, without going through Import.
 */
#include "standins/frameserver/script.h"

#include "tests/standins/frameserver/server.h"
#include "tests/support/clips.h"

namespace test {
namespace {

using platform::AvisynthError;
using testing::HasSubstr;

class Script : public Server {
protected:
    // The base class is built first, so its folder exists when paint writes the video. Each sample
    // depends on frame, column and row, so a wrong crop or a wrong frame shows. The largest value,
    // 20 * 4 + 3 * 31 + 15 = 188, still fits in a byte.
    const std::string source = paint(32, 16, 5, [](int n, int, int x, int y) { return 20 * n + 3 * x + y; }) + "\n";
};

std::string repeated(const std::string& text, int times) {
    std::string result;
    while (times-- > 0) result += text;
    return result;
}

TEST_F(Script, AllSpellingsOfACallMeanTheSame) {
    // The crop leaves 28x12 of the 32x16 picture, and SelectOdd keeps frames 1 and 3 of the five.
    const auto expected = frames(open(source + "Crop(2,0,28,12)\nSelectOdd()"));
    // Sizes below zero count from the far edge: 32 - 2 - 2 = 28 and 16 - 0 - 4 = 12. The other
    // spellings vary case, line ends, comments, named arguments, variables and continued lines.
    for (const char* spelling : {
             "crop (2, 0, -2, -4) # it's \"cut\r\n\r\n\tSELECTODD  ",
             "last.Crop(2,0,28,12).SelectOdd",
             "SelectOdd(Crop(last,2,0,28,12))",
             "Odd=SelectOdd.Crop (HEIGHT=12, left=2, 0, 28)\noDD",
             "w = 28\nlast = (last).Crop(2, 0, \\\n w, 12)\n(\"a # text\")\nSelectOdd\nunused = Weave",
         }) {
        EXPECT_EQ(frames(open(source + spelling)), expected) << spelling;
    }
}

TEST_F(Script, RunsWhatZorbelWrites) {
    // The file name has a # and brackets inside its quotes, which must not start a comment, and
    // the comment line before it has quotes of its own.
    const std::string head = load_plugins + "# Don't Load Plugin(\"C:\\MSharpen.dll\") \r\n" + "AviSource(\"" +
                             folder.path().string() + "\\\\My #1 (a).avi\") \r\nReInterpolate411() # is Activated \r\n";
    const std::string tail =
        "LanczosResize(304,208) \r\nAddBorders(24,16,24,16) \r\n# Enter Custom Command Here \r\n"
        "Msharpen(threshold=10,strength=100,mask=false,highq=true) \r\n";
    // Three frames become six fields, three each in odd and evn. Interleave takes evn first to
    // restore their order, and Weave joins them into three frames again.
    const auto interlaced = [](const std::string& preset) {
        return "converttoyv12(interlaced=true) \r\nSeparateFields() \r\nodd=SelectOdd.Convolution3D " + preset +
               " \r\nevn=SelectEven.Convolution3D " + preset + " \r\nInterleave(evn,odd)  \r\nWeave()  \r\n";
    };
    std::vector<std::string> middles = {interlaced("(preset=\"GoodDV\")"), interlaced(""), interlaced("(preset=vhsBQ)"),
                                        interlaced("(0, 3, 4, 3, 4, 2.8, 0)"),
                                        "converttoyv12() # for progressive video. \r\n"};
    for (const std::string preset :
         {"movieHQ", "movieLQ", "animeHQ", "animeLQ", "animeBQ", "vhsBQ", "GoodDV", "NoisyDV"}) {
        middles.push_back("converttoyv12() \r\nConvolution3D (preset=\"" + preset + "\") \r\n");
    }
    make_clip(folder / "My #1 (a).avi",
              {.rate = "30000/1001", .frames = 3, .options = "-c:v rawvideo -pix_fmt yuyv422"});
    for (const std::string& middle : middles) {
        const platform::PClip clip = open(head + middle + tail);
        // The borders bring the resized picture to 304 + 24 + 24 = 352 by 208 + 16 + 16 = 240.
        EXPECT_EQ(describe(clip), "352x240 30000/1001 3 YV12") << middle;
        // A full plane of luma and two quarter planes of chroma; frame 2 is the last of the three.
        EXPECT_EQ(frame(clip, 2).size(), 352u * 240 * 3 / 2);
    }
    const platform::PClip unconverted = open(head + "# no colorspace conversion \r\n" + tail);
    EXPECT_EQ(describe(unconverted), "352x240 30000/1001 3 YUY2");
    // The first samples lie in the added border, so they are black: luma 16 and chroma 128 in
    // turn.
    EXPECT_EQ(frame(unconverted, 0).substr(0, 4), "\x10\x80\x10\x80");
}

TEST_F(Script, AnErrorNamesWhatIsWrongAndItsLine) {
    // Several cases rest on the 32x16 clip of five frames. Crop(16,0,-16,0) leaves a width of 32 -
    // 16 - 16 = 0, cutting two rows leaves a height of 14, which is no multiple of 4, and three
    // times SelectOdd goes from 5 frames to 2, 1 and 0.
    const std::pair<std::string, std::string> cases[] = {
        {"Blur(1)", "there is no function named \"Blur\""},
        {"Interleave(evn,last)", "there is no variable or function named \"evn\""},
        {"LoadPlugin(\"C:\\x\\Other.dll\")", "LoadPlugin: the plug-in \"Other.dll\" is not available"},
        {"Msharpen()", "Msharpen: it needs LoadPlugin(\"MSharpen.dll\") first"},
        {"Weave movieHQ", "syntax error: unexpected movieHQ"},
        {"Crop(0,0,", "syntax error: the line ends too early"},
        {"AviSource(\"a.avi)", "syntax error: a closing quote is missing"},
        {"Crop(99999999999)", "syntax error: bad number 99999999999"},
        {"LanczosResize(352)", "LanczosResize: target_height is missing"},
        {"LanczosResize(351,288)", "LanczosResize: the width must be even"},
        {"LanczosResize(2147483647,2)", "LanczosResize: target_width must be a whole number from 1 to 8192"},
        {"ConvertToYV12(interlaced=1)", "ConvertToYV12: interlaced must be true or false"},
        {"Weave(speed=2)", "Weave: it has no use for the argument \"speed\""},
        {"Weave(2)", "Weave: there are too many arguments"},
        {"Crop(8,0,32,16)", "Crop: the window reaches beyond the picture"},
        {"Crop(16,0,-16,0)", "Crop: width and height must be within 1 to 8192"},
        {"AddBorders(0,1,0,1)", "AddBorders: top must be even in YV12"},
        {"Crop(0,0,0,-2).SeparateFields", "SeparateFields: the height must be even, and in YV12 a multiple of 4"},
        {"Interleave(last,Weave)", "Interleave: the clips must have the same size and colour format"},
        {"SelectOdd.SelectOdd.SelectOdd", "SelectOdd: no frame is left"},
        {"ChangeFPS(0)", "ChangeFPS: the frame rate is out of range"},
        {"AssumeFPS(1).ChangeFPS(2147483647)", "ChangeFPS: there are too many frames"},
        {repeated("(", 100000), "the line is too involved"},
        {"last" + repeated(".Weave", 100000), "the line is too involved"},
    };
    for (const auto& [line, message] : cases)
        EXPECT_EQ(error_of(source + "\n" + line), message + " (test.avs, line 3)");

    EXPECT_EQ(error_of("Weave"), "Weave: there is no clip to work on (test.avs, line 1)");
    EXPECT_THAT(error_of(load_plugins + source + "Convolution3D(preset=\"x\")"), HasSubstr("there is no preset \"x\""));
    // Each of these crops keeps the whole picture and stands on its own line, so it is their
    // number that must be refused.
    EXPECT_THAT(error_of(source + repeated("Crop(0,0,0,0)\n", 50000)), HasSubstr("too many calls"));
    EXPECT_THROW(import(folder / "missing.avs"), AvisynthError);
}

TEST_F(Script, MayEndInAValueThatIsNoClip) {
    // An assignment gives the script no result, so a script that ends in one opens no clip, like
    // an empty one.
    for (const std::string& script : {source + "42", source + "\"text\"", "unused = " + source, std::string()}) {
        EXPECT_EQ(open(script), nullptr) << script;
    }
}

TEST_F(Script, TellsItsSourceFileWithoutRunning) {
    // The video is an empty file, which could not be opened as a clip, so finding it shows that
    // the script is not run. The commented source, the unknown plug-in and the unknown function
    // must not get in the way, and the path must match despite its case and backslash.
    std::filesystem::create_directory(folder / "sub");
    const auto video = folder.write("sub/Clip.avi", "");
    for (const char* script : {
             "# AviSource(\"no.avi\")\nLoadPlugin(\"unknown.dll\")\nv = Unknown(avisource (\"sub\\clip.AVI\").Weave)",
             "Name = \"sub/Clip.avi\"\nDirectShowSource(name)\nAviSource(\"second.avi\")",
         }) {
        EXPECT_EQ(frameserver::source_file_of(folder.write("a.avs", script)), video) << script;
    }
    EXPECT_THROW(frameserver::source_file_of(folder.write("a.avs", "Weave()")), AvisynthError);
}

}  // namespace
}  // namespace test
