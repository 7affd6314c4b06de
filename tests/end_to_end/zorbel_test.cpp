// Folders of videos go through the real window, the interpreter, the tools, the frame server and the encoder.
#include "tests/frontend/user.h"
#include "tests/support/clips.h"
#include "tests/support/sound.h"

namespace zorbel {
namespace {

using namespace testing;

// Every clip has this length, and the size checks multiply by it, so a lost or repeated picture
// changes the expected byte count.
constexpr int frames = 12;
// The tones in Hz of the first and second channel. They differ so that swapped or mixed channels
// show in the decoded sound.
constexpr int left = 440, right = 1000;

class ZorbelBatch : public User {
protected:
    // The folders have to exist before they are chosen, and their names carry a space, "&" and "%"
    // through each batch and path of these tests.
    ZorbelBatch() {
        for (const auto& folder : {videos, streams}) create_directory(folder);
        choose(form->Button1, videos);
        choose(form->Button2, streams);
    }

    void add_video(const std::string& name, const std::vector<int>& tones = {left, right}) {
        test::ClipRecipe recipe{.source = test::source_with_tones(tones),
                                .width = 320,
                                .height = 240,
                                .rate = "24000/1001",
                                .frames = frames};
        // Appended, because the recipe's other options have to stay in force.
        recipe.options += " -c:a pcm_s16le";
        test::make_clip(videos / name, recipe);
    }

    // At idle priority a busy machine would starve the encoder, and other runs need the tools directory's databases.
    void save_template() {
        click({form->RadioButton1, form->RadioButton8, form->RadioButton32, form->Button35});
        choose(form->Button40, config.path());
        // Saved without an extension but opened below as "my template.ini", so saving has to add
        // ".ini".
        choose(form->Button6, config / "my template");
    }

    void open_template() {
        // The rates go in before the template is chosen, because choosing it is what writes the
        // encoder's line with the rates of that moment.
        form->Edit2->setText("1500");
        form->Edit3->setText("4000");
        choose(form->Button3, config / "my template.ini");
    }

    // The one file that the buttons yield from a video with these tones.
    test::Sound sound_after(std::initializer_list<QAbstractButton*> buttons, const std::vector<int>& tones,
                            const std::string& name) {
        add_video("a.avi", tones);
        form->ComboBox3->setEditText("448");
        click({form->CheckBox19, form->Button34});
        click(buttons);
        click(form->Button4);
        // Besides the clip only its script may be left, so an intermediate sound file or a batch
        // that was not deleted fails here.
        EXPECT_THAT(test::names_in(videos), UnorderedElementsAre("a.avi", "Zorbel_a.avi.avs"));
        EXPECT_THAT(test::names_in(streams), ElementsAre(name)) << log();
        return test::decode_sound(streams / name);
    }

    // For each channel, those of the tones that it holds.
    static std::vector<std::vector<int>> heard(const test::Sound& sound, const std::vector<int>& tones) {
        // The result has one entry for each decoded channel, in decoder order. An entry stays
        // empty if no tone exceeds an amplitude of 0.1, and holds several if the channel is a mix.
        std::vector<std::vector<int>> channels(sound.channels.size());
        for (size_t i = 0; i < channels.size(); ++i) {
            std::ranges::copy_if(tones, back_inserter(channels[i]), [&](int f) { return sound.amplitude(i, f) > 0.1; });
        }
        return channels;
    }

    const std::filesystem::path videos = source / "100% done & more", streams = target / "50%and out";
};

using Channels = std::vector<std::vector<int>>;

TEST_F(ZorbelBatch, EncodesAFolderWithPulldownAndSound) {
    TForm1& f = *form;
    // Percent signs, single and doubled, "&", spaces and an upper-case extension all have to
    // survive the loop variable of the batch.
    const Lines names = {"Tom & Jerry.avi", "99%a b%%.AVI"};
    for (const std::string& name : names) add_video(name);
    // A sound file of the user's own lies among the intermediate ones. Its bytes are kept to prove
    // that the clean-up deletes by prefix and not every .wav.
    const std::string own_wav = test::read_file(test::make_wav(videos / "my song.wav", {left}));

    click({size_button(12), f.Button34, f.CheckBox12});
    f.Edit16->stepBy(-5);  // the encoder shows its window, and does not wait at the end
    save_template();
    open_template();
    choose(f.Button16, target.path());
    f.ComboBox3->setEditText("192");
    // Button17 adds the pulldown from 23.976 to 29.97, which fits the clips' rate of 24000/1001,
    // Button21 adds the sound lines, and Button4 runs what has been collected, so it comes last.
    click({f.Button17, f.Button21, f.Button4});

    SCOPED_TRACE(log());
    EXPECT_THAT(log(), Not(HasSubstr("batchrun:")));
    for (const std::string& name : names) {
        const std::string script = "Zorbel_" + name + ".avs", pictures = test::decode_clip(streams / (script + ".m2v"));
        // Decoded 4:2:0 pictures take one and a half bytes a pixel: 12 * 352 * 240 * 3 / 2 =
        // 1520640.
        EXPECT_EQ(pictures.size(), frames * 352 * 240 * 3 / 2);
        // Pulldown may change only flags in the stream, so both files decode to the same pictures.
        // EXPECT_TRUE keeps a failure from printing megabytes of them.
        EXPECT_TRUE(test::decode_clip(target / (script + ".m2v_dgpulldown.m2v")) == pictures);
        const test::Sound sound = test::decode_sound(streams / ("48k_QVaudio_" + script + ".wav.ac3"));
        EXPECT_EQ(sound.rate, 48000);
        EXPECT_EQ(heard(sound, {left, right}), (Channels{{left}, {right}}));
    }
    EXPECT_TRUE(test::read_file(videos / "my song.wav") == own_wav);
    EXPECT_THAT(test::names_in(videos), Each(Not(AnyOf(HasSubstr("QVaudio"), EndsWith(".bat")))));
}

TEST_F(ZorbelBatch, ScriptsOfEveryDenoiseModeEncodeWithSharpening) {
    TForm1& f = *form;
    for (QComboBox* box : {f.ComboBox6, f.ComboBox7, f.ComboBox10, f.ComboBox11}) box->setCurrentIndex(1);
    // With the overscan box checked, button 21 scales to 336 by 272 and adds borders of 8 on each
    // side, so the pictures still decode at 352 by 288.
    click({f.CheckBox16, size_button(21)});
    const std::pair<std::string, QCheckBox*> modes[] = {
        {"none.avi", nullptr}, {"progressive.avi", f.CheckBox22}, {"tff.avi", f.CheckBox23}, {"bff.avi", f.CheckBox24}};
    for (const auto& [name, box] : modes) {
        add_video(name);
        f.ComboBox13->setEditText(name.c_str());
        // The mode is switched on just for this script and off again after it, so that the next
        // clip starts from no mode.
        if (box) click(box);
        click(f.Button34);
        if (box) click(box);
    }
    click(f.CheckBox3);
    save_template();
    open_template();
    click(f.Button4);
    for (const auto& [name, box] : modes) {
        // An assertion, so that a failed batch stops the test with its log before a missing file
        // is decoded.
        ASSERT_THAT(log(), Not(HasSubstr("batchrun:")));
        EXPECT_EQ(test::decode_clip(streams / ("Zorbel_" + name + ".avs.m2v")).size(), frames * 352 * 288 * 3 / 2);
    }
}

TEST_F(ZorbelBatch, UpmixPutsEveryChannelInItsPlace) {
    // Low enough to pass the 150 Hz low-pass filter that makes the bass channel, while the 1000 Hz
    // tone on the right is cut there.
    constexpr int bass = 60;
    const auto sound = sound_after({form->Button25}, {bass, right},
                                   "6_channel_surround48k_QVaudio_Zorbel_a.avi.avs.wavsurroundfile.wav.ac3");
    // Decoded order is left, right, centre, bass, back left, back right. The centre mixes both
    // sides, the bass channel keeps only the low tone, and the back channels repeat the front
    // ones.
    EXPECT_EQ(heard(sound, {bass, right}), (Channels{{bass}, {right}, {bass, right}, {bass}, {bass}, {right}}));
}

TEST_F(ZorbelBatch, SixChannelsStayInTheirPlaces) {
    // Each channel has a tone of its own, so any swap shows. The fourth is the bass channel, which
    // can only carry a low one.
    const std::vector tones = {400, 600, 800, 60, 1000, 1200};
    const auto sound = sound_after({form->Button26}, tones, "48k_QVaudio_Zorbel_a.avi.avs.wav.ac3");
    EXPECT_EQ(heard(sound, tones), (Channels{{400}, {600}, {800}, {60}, {1000}, {1200}}));
}

TEST_F(ZorbelBatch, ExportsResampledSound) {
    // The clip's sound is at 44100, as the next test shows, so 48000 proves that the resampler
    // ran.
    EXPECT_EQ(sound_after({form->CheckBox20, form->Button38}, {left}, "48k_QV_Zorbel_a.avi.avs.wav").rate, 48000);
}

TEST_F(ZorbelBatch, ExportsSoundAsItIs) {
    EXPECT_EQ(sound_after({form->CheckBox21, form->Button38}, {left}, "Zorbel_a.avi.avs.wav").rate, 44100);
}

TEST_F(ZorbelBatch, ShowsMediaInfoWhateverTheNames) {
    // The byte E9 alone is "é" in Latin-1 but not valid UTF-8. Such a file has to be reported as
    // "not UTF-8" without keeping the other file from being shown.
    for (const char* name : {"Größe.avi", "Latin \xE9.avi"}) add_video(name);
    choose(form->Button45, videos);
    click(form->Button46);
    EXPECT_THAT(text(form->Memo3), AllOf(HasSubstr("Größe.avi"), HasSubstr("320 pixels"), HasSubstr("not UTF-8")));
}

}  // namespace
}  // namespace zorbel
