/*
 * Loads the decoder plug-in, opens a project's video through it and copies decoded frames into
 * pictures. The calls go in that order: opening needs the loaded library, and fetching needs the
 * function pointer that a successful open stores.
 */
#include "encoder/input/project_source.h"

#include <algorithm>

#include "encoder/base/status.h"

namespace movra {

void d2v_load_library(ProjectSource& project) {
    constexpr std::string_view decoder_plugin_name = "DGDecode.dll";
    if (!project.d2v_module.load(decoder_plugin_name)) throw Failure{StatusCode::no_decoder};
}

SourceInfo d2v_open(ProjectSource& project, const std::string& name) {
    if (!project.d2v_module.loaded()) throw Failure{StatusCode::no_decoder};
    const auto open = project.d2v_module.find<platform::OpenMpeg2SourceFunction>("openMPEG2Source");
    const auto get_frame = project.d2v_module.find<platform::GetFrameFunction>("getFrame");
    const auto close_video = project.d2v_module.find<platform::CloseVideoFunction>("closeVideo");
    if (!open || !get_frame || !close_video) throw Failure{StatusCode::decoder_exports_missing};

    const platform::VideoInfo* info = open(name.c_str());
    if (!info) throw Failure{StatusCode::project_not_opened};
    if (std::min({info->width, info->height, info->frame_count}) <= 0 || !info->fps_numerator || !info->fps_denominator)
        throw Failure{StatusCode::project_without_video};

    // Stored only after every check has passed, so a first open that fails leaves `get_frame` null
    // and `d2v_get_frame` returns false. From here on the destructor closes the video.
    project.d2v_clip_info = {*info};
    project.get_frame = get_frame;
    project.close_video = close_video;
    return project.d2v_clip_info;
}

bool d2v_get_frame(ProjectSource& project, int frame, const Geometry& geometry, Picture& into) {
    const uint8_t* block = project.get_frame ? project.get_frame(frame) : nullptr;
    if (!block) return false;
    const SourceInfo& info = project.d2v_clip_info;
    // The block holds the three planes end to end, without padding between rows. At 720x480 with
    // half-height chroma, the second plane starts at 345600 and the third at 432000.
    for (int plane = 0; plane < plane_count; ++plane) {
        const int width = plane ? info.width / 2 : info.width;
        const int height = plane && !info.is_yuy2() ? info.height / 2 : info.height;
        const int pitch = geometry.plane_width(plane);
        for (int row = 0; row < std::min(height, geometry.plane_height(plane)); ++row)
            std::copy_n(block + row * width, std::min(width, pitch), into[plane] + row * pitch);
        // Steps by the video's own plane size, even when the copy above was cut to fit the
        // picture.
        block += width * height;
    }
    return true;
}

}  // namespace movra
