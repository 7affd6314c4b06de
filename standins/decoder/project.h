// A decoder project: a text file that lists video files, which play one behind the other.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/frame_server.h"
#include "standins/video/converter.h"
#include "standins/video/reader.h"

namespace decoder {

// What fails is a `video::Error`.
class Project {
public:
    explicit Project(const std::filesystem::path& file);

    const platform::VideoInfo& info() const { return info_; }

    // The Y, U and V planes without padding, valid until the next call.
    const uint8_t* frame(int n);

private:
    std::vector<std::unique_ptr<video::Reader>> videos_;
    video::Shape shape_;  // that of the first video
    platform::VideoInfo info_;
    video::Converter converter_;
    std::vector<uint8_t> block_;
};

}  // namespace decoder
