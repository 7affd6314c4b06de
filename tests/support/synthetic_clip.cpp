/*
 * Stores a clip's description as text and computes its pictures from it. write and read walk the
 * same field list, with put and get as counterparts for each kind of field. plane depends only on
 * the description, the frame and the plane, so a test can compute the samples that a double
 * delivers.
 */
#include "tests/support/synthetic_clip.h"

#include <fstream>
#include <iomanip>
#include <random>
#include <stdexcept>

namespace test {
namespace {

// The fields in the order of the file.
void each_field(auto& clip, auto visit) {
    // Visits the fields from left to right. Writing and reading share this list, so a new field
    // has to be added here.
    [&](auto&... fields) { (visit(fields), ...); }(
        clip.width, clip.height, clip.frames, clip.rate_numerator, clip.rate_denominator, clip.pixel_type, clip.noise,
        clip.cuts, clip.failing, clip.changing, clip.change, clip.surplus, clip.error, clip.foreign_error);
}

void put(std::ostream& file, const std::integral auto& number) { file << number << '\n'; }
// Quoting keeps blanks and lets an empty text be read back.
void put(std::ostream& file, const std::string& text) { file << std::quoted(text) << '\n'; }
// The count goes first, so that get knows where the set ends: {3, 7} becomes 2, 3, 7.
void put(std::ostream& file, const std::set<int>& frames) {
    put(file, frames.size());
    for (int frame : frames) put(file, frame);
}

void get(std::istream& file, std::integral auto& number) { file >> number; }
void get(std::istream& file, std::string& text) { file >> std::quoted(text); }
void get(std::istream& file, std::set<int>& frames) {
    size_t count = 0;
    get(file, count);
    // The size is tested before reading, so the number after the set is left for the next field.
    for (int frame; frames.size() < count && file >> frame;) frames.insert(frame);
}

// Runs from 0 to `peak` and back.
int triangle(int position, int peak) { return std::abs(position % (2 * peak) - peak); }

}  // namespace

std::filesystem::path SyntheticClip::write(const std::filesystem::path& file) const {
    std::ofstream stream(file);
    each_field(*this, [&](const auto& field) { put(stream, field); });
    return file;
}

SyntheticClip SyntheticClip::read(const std::filesystem::path& file) {
    std::ifstream stream(file);
    SyntheticClip clip;
    each_field(clip, [&](auto& field) { get(stream, field); });
    // One check at the end is enough, since a stream that has failed, or never opened, stays
    // failed.
    if (!stream) throw std::runtime_error("not a synthetic clip");
    return clip;
}

std::vector<uint8_t> SyntheticClip::plane(int frame, int plane) const {
    constexpr int levels[2][3] = {{50, 100, 140}, {140, 135, 95}};
    // Counts the cuts up to and including this frame: with cuts at 10 and 20, frame 9 is in scene
    // 0, frame 10 in scene 1. Even and odd scenes alternate between the two rows of levels.
    const int scene = static_cast<int>(std::distance(cuts.begin(), cuts.upper_bound(frame)));
    const int columns = plane ? width / 2 : width;
    const int rows = plane && pixel_type != platform::pixel_type_yuy2 ? height / 2 : height;
    // Each frame and plane has its own seed, so the grain differs between them but repeats on
    // every call.
    std::minstd_rand random(3 * frame + plane + 1);
    std::vector<uint8_t> samples;
    samples.reserve(columns * rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            // The texture moves left by one luma sample per frame, and chroma by half of one of
            // its own. Luma texture reaches 3 * 13 + 2 * 9 = 57, so the brightest sample is 197
            // and noise up to 58 fits a byte.
            const int texture = plane ? triangle(2 * x + frame, 23) / 4 + triangle(y, 7)
                                      : 3 * triangle(x + frame + 5 * scene, 13) + 2 * triangle(y, 9);
            const int grain = noise ? static_cast<int>(random() % (noise + 1)) : 0;
            samples.push_back(static_cast<uint8_t>(levels[scene % 2][plane] + texture + grain));
        }
    }
    return samples;
}

}  // namespace test
