// A decoder plug-in whose projects are synthetic clips. Its frames can fail, but they never change.
#include <exception>

#include "tests/support/synthetic_clip.h"

namespace {

test::SyntheticClip clip;
platform::VideoInfo info;
std::vector<uint8_t> block;

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

const platform::VideoInfo* openMPEG2Source(const char* project_name) try {
    clip = test::SyntheticClip::read(project_name);
    info = clip.info();
    return &info;
} catch (const std::exception&) {
    return nullptr;
}

const uint8_t* getFrame(int32_t n) {
    if (clip.failing.contains(n)) return nullptr;
    block.clear();
    for (int plane = 0; plane < 3; ++plane) {
        const std::vector<uint8_t> samples = clip.plane(n, plane);
        block.insert(block.end(), samples.begin(), samples.end());
    }
    return block.data();
}

void closeVideo() { block = {}; }
}
#pragma GCC visibility pop
