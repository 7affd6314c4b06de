// Test sounds with a tone of its own in each channel, so that a test can tell where a channel has gone.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test {

// The source of a ClipRecipe for half a second of picture with such a sound: a quarter of full scale, at 44,100 Hz.
std::string source_with_tones(const std::vector<int>& frequencies);

std::filesystem::path make_wav(const std::filesystem::path& file, const std::vector<int>& frequencies);

struct Sound {
    int rate;
    std::vector<std::vector<double>> channels;  // in the order of a WAV file; 1 is full scale

    double amplitude(int channel, int frequency) const;
};

// The first sound of any file that ffmpeg reads. Its failure is an exception.
Sound decode_sound(const std::filesystem::path& file);

}  // namespace test
