/*
 * Reads the list of files, joins the pieces of a stream into videos, and serves the frames of all
 * videos under one running number. The constructor opens the videos first, because the shape comes
 * from the first of them and the converter and the block are built for that shape. frame() finds
 * the video, converts its picture to the common shape and packs the planes into the block, which
 * the next call overwrites.
 */
#include "standins/decoder/project.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace fs = std::filesystem;

namespace decoder {
namespace {

constexpr size_t header_lines = 2;  // what the file is, and the number of videos

video::Files listed_files(const fs::path& project) {
    // A file that can't be read counts as empty and is refused by the next check, which also keeps
    // the subtraction below from wrapping.
    const std::vector<std::string> lines = platform::read_lines(project).value_or(std::vector<std::string>());
    if (lines.size() <= header_lines) throw video::Error("not a project");
    const size_t count = platform::parse_number<size_t>(platform::trimmed(lines[1])).value_or(0);
    if (count == 0 || count > lines.size() - header_lines) throw video::Error("not a project");
    video::Files files;
    for (size_t i = 0; i < count; ++i) {
        files.push_back(platform::named_in(project, platform::trimmed(lines[header_lines + i])));
    }
    return files;
}

// Empty for a file that can't stand alone, as the rest of a stream may not.
std::string container_of(const fs::path& file) try {
    return std::string(video::Demuxer({file}).container());
} catch (const video::Error&) {
    return {};
}

// A disc or a recorder cuts one stream into files anywhere, even within a picture. Such pieces are read as one video.
std::vector<std::unique_ptr<video::Reader>> open_videos(const video::Files& files) {
    std::vector<std::unique_ptr<video::Reader>> videos;
    for (auto first = files.begin(); first != files.end();) {
        const std::string container = container_of(*first);
        // A file joins the first one's video if that is a byte stream and the file has the same
        // container or can't be opened by itself. With a byte stream A, the files A, A,
        // unreadable, B give one video of three files and one of B.
        const auto end = std::find_if_not(first + 1, files.end(), [&](const fs::path& file) {
            const std::string next = container_of(file);
            return video::is_byte_stream(container) && (next == container || next.empty());
        });
        videos.push_back(std::make_unique<video::Reader>(video::Files(first, end)));
        first = end;
    }
    return videos;
}

video::Shape shape_of(const video::Properties& video) {
    const AVPixFmtDescriptor& format = *av_pix_fmt_desc_get(video.format);
    // 4:2:2 halves the width of the chroma but not its height. Other layouts, 4:4:4 among them,
    // get the 4:2:0 shape.
    const bool is_422 = format.log2_chroma_w == 1 && format.log2_chroma_h == 0;
    return {video.width, video.height, is_422 ? video::Chroma::yuv422 : video::Chroma::yuv420};
}

}  // namespace

Project::Project(const fs::path& file)
    : videos_(open_videos(listed_files(file))),
      shape_(shape_of(videos_.front()->properties())),
      converter_(shape_),
      block_(shape_.bytes()) {
    int64_t frame_count = 0;
    for (const auto& video : videos_) frame_count += video->properties().frame_count;
    if (frame_count > INT_MAX) throw video::Error("too many frames");
    info_ = video::video_info(shape_, videos_.front()->properties().rate, frame_count);
}

const uint8_t* Project::frame(int n) {
    n = std::clamp(n, 0, info_.frame_count - 1);
    auto video = videos_.begin();
    // With videos of 100 and 50 frames, number 120 becomes frame 20 of the second. The clamp above
    // keeps the search from running past the last video.
    for (; n >= (*video)->properties().frame_count; ++video) n -= (*video)->properties().frame_count;

    const video::Picture picture = converter_.convert((*video)->frame(n));
    uint8_t* place = block_.data();
    for (const video::Plane& plane : picture.planes) {
        // The pitch equals the width, so the row behind the last one is where the next plane
        // begins.
        const video::Plane packed{place, plane.width, plane.width, plane.height};
        video::copy_plane(packed, plane);
        place = packed.row(plane.height);
    }
    return block_.data();
}

}  // namespace decoder
