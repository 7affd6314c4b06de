// The whole sequences of the audio buttons are run in the end-to-end tests.
#include <gmock/gmock.h>

#include "tests/support/clips.h"
#include "tests/support/process.h"
#include "tests/support/sound.h"

namespace {

using namespace testing;
using Arguments = std::vector<std::string>;

// The first word names the tool and the rest are its arguments, so words must not be empty. The
// tool runs inside the folder, which lets the tests use bare file names.
test::Outcome run_tool(const test::TempFolder& folder, const Arguments& words) {
    return test::run_program(test::tools_dir / (words[0] + ".exe"), {words.begin() + 1, words.end()}, folder.path());
}

Arguments resample(const std::string& dither, const std::string& input, const std::string& output) {
    return {"ssrc", "--rate", "48000", "--normalize", "--twopass", "--dither", dither, input, output};
}

// The output is always named out, so a second run in the same folder writes to the same file.
Arguments encode(const std::string& input, const std::string& mode, const std::string& bitrate) {
    return {"aften", input, "-acmod", mode, "-readtoeof", "1", "-b", bitrate, "out"};
}

TEST(AudioTools, ResampleAndNormaliseWithEveryDither) {
    const test::TempFolder folder;
    test::make_wav(folder / "in.wav", {440});
    for (const char* dither : {"0", "1", "2", "3"}) {
        ASSERT_EQ(run_tool(folder, resample(dither, "in.wav", "out.wav")).exit_code, 0);
        const test::Sound sound = test::decode_sound(folder / "out.wav");
        EXPECT_EQ(sound.rate, 48000);
        // Normalising has to bring the tone close to full scale, whatever the dither.
        EXPECT_NEAR(sound.amplitude(0, 440), 0.98, 0.02);
    }
}

TEST(AudioTools, SoundThatStartsLateStaysInStepWithThePicture) {
    const test::TempFolder folder;
    // The filter moves the time stamps of the sound by a quarter of a second and adds no samples,
    // so the silence has to come from wavi.
    test::make_clip(folder / "late.mkv", {.source = test::source_with_tones({440}),
                                          .frames = 100,
                                          .options = "-af asetpts=PTS+0.25/TB -c:a pcm_s16le -c:v mpeg4"});
    folder.write("late.avs", R"(AviSource("late.mkv"))");
    ASSERT_EQ(run_tool(folder, {"wavi", "late.avs", "out.wav"}).exit_code, 0);
    const test::Sound sound = test::decode_sound(folder / "out.wav");
    const std::vector<double>& samples = sound.channels[0];
    // The index of the first sample that isn't zero is the length of the silence: 12000 samples at
    // a rate of 48000 would be 0.25 seconds. A sound of nothing but zeros gives its whole length
    // and fails.
    const double silence = std::ranges::find_if(samples, [](double s) { return s != 0; }) - samples.begin();
    EXPECT_NEAR(silence / sound.rate, 0.25, 0.01);
}

TEST(AudioTools, TakeEveryNameAsAFile) {
    const test::TempFolder folder;
    // This file is a decoy with other tones. If concat:a.wav were taken as a command to read
    // a.wav, the tone of 1000 Hz would be missing.
    test::make_wav(folder / "a.wav", {440, 880});
    for (const char* name : {"-n", "|touch x", "concat:a.wav", "[a].wav"}) {
        // The sound is made under a plain name and then renamed, so the odd name first matters to
        // the tool under test.
        test::make_wav(folder / "new.wav", {1000});
        std::filesystem::rename(folder / "new.wav", folder / name);
        for (const Arguments& command : {resample("0", name, "out"), encode(name, "2", "192")}) {
            // Has to stop the test on failure, or the next line could decode the out file of an
            // earlier command.
            ASSERT_EQ(run_tool(folder, command).exit_code, 0) << name;
            EXPECT_GT(test::decode_sound(folder / "out").amplitude(0, 1000), 0.1) << name;
        }
    }
}

TEST(AudioTools, SayWhyTheyFailAndLeaveNothingBehind) {
    const test::TempFolder folder;
    test::make_wav(folder / "mono.wav", {440});
    test::make_clip(folder / "silent.avi");
    folder.write("silent.avs", R"(AviSource("silent.avi"))");
    folder.write("empty.avs", "# nothing");
    folder.write("text.wav", "not a sound");
    folder.write("list.M3U?.wav", "mono.wav");
    // Taken after all inputs are written, so that the comparison at the end finds whatever a
    // failed tool has left or removed.
    const auto names = folder.names();
    // Each command breaks one condition: dither 4 is past the 0 to 3 used above, ./mono.wav is the
    // input under another spelling, and mode 7 asks for more channels than a mono file has.
    const std::pair<Arguments, const char*> cases[] = {
        {{"wavi", "silent.avs", "out"}, "wavi: can't make"},
        {{"wavi", "empty.avs", "out"}, "opens no source"},
        {resample("4", "mono.wav", "out"), "dither type"},
        {resample("0", "text.wav", "out"), "sox failed"},
        {resample("0", "mono.wav", "./mono.wav"), "would replace the input"},
        {resample("0", "list.M3U?.wav", "out"), "playlist"},
        {encode("mono.wav", "7", "448"), "no 5 or 6 channels"},
        {encode("text.wav", "7", "448"), "not a WAV file"},
        {{"aften", "mono.wav", "-acmod", "2", "-readtoeof", "1", "-b", "AC3", "BITRATE", "out"}, "AC-3 bitrate"},
        {{"sox", "-V", "mono.wav", "-r", "48000", "-c1", "out", "avg", "-r"}, "not stereo"},
        {{"soxmix", "-V", "mono.wav", "gone.wav", "-r", "48000", "-c1", "out"}, "can't find \"gone.wav\""},
        {{"MediaInfo", ""}, "can't find"},
    };
    for (const auto& [command, reason] : cases) {
        const test::Outcome outcome = run_tool(folder, command);
        // Exactly 1 is expected, so a crash with another code doesn't pass for a refusal.
        EXPECT_EQ(outcome.exit_code, 1) << reason;
        EXPECT_THAT(outcome.output, HasSubstr(reason));
    }
    EXPECT_EQ(folder.names(), names);
}

}  // namespace
