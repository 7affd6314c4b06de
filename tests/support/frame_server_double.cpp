// A frame server whose scripts are synthetic clips.
#include <algorithm>
#include <stdexcept>

#include "tests/support/synthetic_clip.h"

namespace test {
namespace {

using namespace platform;

// Its rows lie further apart than they are long, as those of a cropped frame do.
struct Frame : VideoFrame {
    // Takes the planes of the clip and lays them out as the frame server would: YUY2 in one packed
    // plane behind y, anything else in three planes. n is the frame number and also seeds the
    // texture.
    Frame(const SyntheticClip& clip, int n, int brightening) {
        std::vector<uint8_t> planes[] = {clip.plane(n, 0), clip.plane(n, 1), clip.plane(n, 2)};
        // Only luma is brightened. The sum is an int, so it is clamped before it is narrowed to a
        // byte.
        for (uint8_t& sample : planes[0]) sample = std::clamp(sample + brightening, 0, 255);
        height = clip.height;
        if (clip.pixel_type == pixel_type_yuy2) {
            std::vector<uint8_t> packed;
            // Packs in the order Y Cb Y Cr: sample 0 takes Cb 0, sample 1 takes Cr 0, sample 2
            // takes Cb 1. i runs on across rows, so this needs an even width.
            for (size_t i = 0; i < planes[0].size(); ++i)
                packed.insert(packed.end(), {planes[0][i], planes[1 + i % 2][i / 2]});
            row_size = 2 * clip.width;
            y = keep(packed, row_size, pitch);
        } else {
            row_size = clip.width;
            y = keep(planes[0], row_size, pitch);
            u = keep(planes[1], row_size / 2, chroma_pitch);
            v = keep(planes[2], row_size / 2, chroma_pitch);
        }
    }

    // Copies a plane into storage with 7 spare bytes after each row, so a row of 64 bytes gets a
    // pitch of 71. The width is in bytes. Earlier pointers stay valid when storage grows, since
    // moving the inner vectors keeps their buffers.
    const uint8_t* keep(const std::vector<uint8_t>& plane, int width, int& padded_width) {
        padded_width = width + 7;
        std::vector<uint8_t>& padded = storage.emplace_back(plane.size() / width * padded_width);
        for (size_t row = 0; row < plane.size() / width; ++row)
            std::copy_n(&plane[row * width], width, &padded[row * padded_width]);
        return padded.data();
    }

    std::vector<std::vector<uint8_t>> storage;
};

class Clip : public IClip {
public:
    Clip(const SyntheticClip& clip, std::set<int>& frames_read)
        : clip_(clip), info_(clip.info()), frames_read_(frames_read) {
        // info_ was taken before this, so GetVideoInfo still gives the declared size while the
        // frames come out larger.
        clip_.width += clip.surplus;
        clip_.height += clip.surplus;
    }

    PVideoFrame GetFrame(int n, IScriptEnvironment*) override {
        if (clip_.failing.contains(n)) throw AvisynthError{"no frame " + std::to_string(n)};
        // The insert stands first so that every successful fetch is recorded. It reports false
        // from the second reading on, and only then can a changing frame turn brighter.
        const bool changed = !frames_read_.insert(n).second && clip_.changing.contains(n);
        return std::make_shared<Frame>(clip_, n, changed ? clip_.change : 0);
    }

    const VideoInfo& GetVideoInfo() const override { return info_; }

private:
    SyntheticClip clip_;
    VideoInfo info_;
    // Belongs to the Environment, which must outlive its clips.
    std::set<int>& frames_read_;
};

class Environment : public IScriptEnvironment {
public:
    AVSValue Invoke(const char*, const AVSValue& arguments) override {
        const auto clip =
            SyntheticClip::read(std::get<std::string>(std::get<AVSValue::Array>(arguments.content).at(0).content));
        // Tested first, so a foreign error is thrown even when its message is empty.
        if (clip.foreign_error) throw std::runtime_error(clip.error);
        if (!clip.error.empty()) throw AvisynthError{clip.error};
        return {std::make_shared<Clip>(clip, frames_read_)};
    }

    void BitBlt(uint8_t* to, int to_pitch, const uint8_t* from, int from_pitch, int row_size, int rows) override {
        for (int row = 0; row < rows; ++row) std::copy_n(from + row * from_pitch, row_size, to + row * to_pitch);
    }

    // At least 16, so that a test can tell the answer from the question.
    int SetMemoryMax(int megabytes) override { return std::max(megabytes, 16); }

private:
    std::set<int> frames_read_;  // kept here, since it outlives a reload
};

}  // namespace
}  // namespace test

extern "C" [[gnu::visibility("default")]] platform::IScriptEnvironment* CreateScriptEnvironment(int version) {
    // Each call starts with an empty record of frames read.
    return version == platform::frame_server_interface_version ? new test::Environment : nullptr;
}
