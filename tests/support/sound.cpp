/*
 * Makes clips whose channels carry known tones, and decodes the sound of a file so that amplitude
 * can look for them.
 */
#include "tests/support/sound.h"

#include <complex>
#include <numbers>

#include "tests/support/clips.h"
#include "tests/support/process.h"

namespace test {

std::string source_with_tones(const std::vector<int>& frequencies) {
    std::string tones;
    // "|" separates the channels, and pop_back drops the last one, so at least one frequency is
    // needed.
    for (int frequency : frequencies) tones += "sin(2*PI*" + std::to_string(frequency) + "*t)/4|";
    tones.pop_back();
    // The text ends within the options of testsrc2, so that make_clip can add ":size=" and
    // ":rate=" to them.
    return "aevalsrc=" + tones + ":s=44100:d=0.5[out1];testsrc2=d=0.5";
}

std::filesystem::path make_wav(const std::filesystem::path& file, const std::vector<int>& frequencies) {
    return make_clip(file, {.source = source_with_tones(frequencies)});
}

double Sound::amplitude(int channel, int frequency) const {
    const std::vector<double>& samples = channels.at(channel);
    std::complex<double> sum;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Correlates the samples with one frequency. A tone of amplitude A adds up to about A *
        // size / 2, hence the factor below: a quarter of full scale gives 0.25.
        sum += samples[i] * std::polar(1.0, 2 * std::numbers::pi * frequency * i / rate);
    }
    return 2 * std::abs(sum) / samples.size();
}

// An AU file opens with six big-endian words: its mark, the offset, size and encoding of the samples, rate, channels.
Sound decode_sound(const std::filesystem::path& file) {
    const TempFolder folder;
    run_ffmpeg("-xerror", file, "", folder / "sound.au");
    const std::string bytes = read_file(folder / "sound.au");
    const auto half = [&](size_t at) { return uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]); };
    const auto word = [&](int n) { return half(4 * n) << 16 | half(4 * n + 2); };
    Sound sound{word(4), std::vector<std::vector<double>>(word(5))};
    for (size_t at = word(1), n = 0; at < bytes.size(); at += 2, ++n) {
        // Samples are interleaved, so n modulo the channel count picks the channel. The bytes C0
        // 00 become -16384, thus -0.5.
        sound.channels[n % sound.channels.size()].push_back(int16_t(half(at)) / 32768.0);
    }
    return sound;
}

}  // namespace test
