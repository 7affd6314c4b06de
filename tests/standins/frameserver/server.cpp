/*
 * Loads the frame server's library, creates its script environment and gives the tests short ways
 * to run scripts and read pictures. Scripts reach the server through Import, and the frames that
 * come back are copied into plain strings that can be compared. Painted videos go into the same
 * folder as the scripts, so a script can open them by name alone.
 */
#include "tests/standins/frameserver/server.h"

#include <stdexcept>

using platform::AVSValue;
using platform::PClip;

namespace test {

Server::Server() {
    if (!library.load((tools_dir / "avisynth.dll").string())) throw std::runtime_error("no frame server");
    const auto create = library.find<platform::CreateScriptEnvironmentFunction>("CreateScriptEnvironment");
    // The environment comes from the loaded library. It is declared after library in the class, so
    // it is destroyed first.
    environment.reset(create(platform::frame_server_interface_version));
}

AVSValue Server::import(const std::filesystem::path& script) {
    return environment->Invoke("Import", {AVSValue::Array{AVSValue{script.string()}}});
}

// The handler belongs to the whole function and returns the message. Exceptions of another type
// pass through and fail the test.
std::string Server::error_of(const std::string& script) try {
    open(script);
    return {};
} catch (const platform::AvisynthError& error) {
    return error.message;
}

std::string Server::frame(const PClip& clip, int n) {
    const platform::PVideoFrame frame = clip->GetFrame(n, environment.get());
    std::string samples;
    const auto append = [&](const uint8_t* plane, int pitch, int row_size, int rows) {
        std::vector<uint8_t> copy(row_size * rows);
        // The copy uses row_size as its own pitch, which drops the padding at the end of each row.
        environment->BitBlt(copy.data(), row_size, plane, pitch, row_size, rows);
        samples.append(copy.begin(), copy.end());
    };
    append(frame->y, frame->pitch, frame->row_size, frame->height);
    // Without a chroma pitch the samples are packed and the first plane holds them all.
    if (frame->chroma_pitch == 0) return samples;
    for (const uint8_t* plane : {frame->u, frame->v}) {
        // A 32x16 picture gives 512 bytes of luma and then 128 for each chroma plane.
        append(plane, frame->chroma_pitch, frame->row_size / 2, frame->height / 2);
    }
    return samples;
}

std::vector<std::string> Server::frames(const PClip& clip) {
    std::vector<std::string> all;
    for (int n = 0; n < clip->GetVideoInfo().frame_count; ++n) all.push_back(frame(clip, n));
    return all;
}

std::string Server::paint(int width, int height, int count, const Painter& sample) {
    std::string video = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F25:1 Ip C420mpeg2\n";
    for (int n = 0; n < count; ++n) {
        video += "FRAME\n";
        for (int plane = 0; plane < 3; ++plane) {
            // Chroma has half the width and height, so both sizes should be even.
            const int step = plane == 0 ? 1 : 2;
            for (int y = 0; y < height / step; ++y) {
                for (int x = 0; x < width / step; ++x) video += char(sample(n, plane, x, y));
            }
        }
    }
    // The count of files already in the folder keeps a second painted video from replacing the
    // first.
    const std::string name = "painted" + std::to_string(folder.names().size()) + ".y4m";
    folder.write(name, video);
    return "AviSource(\"" + name + "\")";
}

std::string describe(const PClip& clip) {
    const platform::VideoInfo& info = clip->GetVideoInfo();
    return std::to_string(info.width) + "x" + std::to_string(info.height) + " " + std::to_string(info.fps_numerator) +
           "/" + std::to_string(info.fps_denominator) + " " + std::to_string(info.frame_count) +
           (info.is_planar_420() ? " YV12" : "") + (info.is_yuy2() ? " YUY2" : "");
}

}  // namespace test
