// The source layer for projects: the MPEG-2 decoder plug-in "DGDecode.dll" and its open video.
#pragma once

#include <string>

#include "encoder/base/planes.h"
#include "encoder/input/source_info.h"
#include "platform/decoder_plugin.h"
#include "platform/library.h"

namespace movra {

struct ProjectSource {
    ~ProjectSource() {
        if (close_video) close_video();
    }

    platform::Library d2v_module;
    SourceInfo d2v_clip_info;
    platform::GetFrameFunction* get_frame = nullptr;  // these two are null while no video is open
    platform::CloseVideoFunction* close_video = nullptr;
};

// Both throw a Failure.
void d2v_load_library(ProjectSource& project);
SourceInfo d2v_open(ProjectSource& project, const std::string& name);

// False, with the picture as it was, when the plug-in has no such frame. What is too large for it is left out.
bool d2v_get_frame(ProjectSource& project, int frame, const Geometry& geometry, Picture& into);

}  // namespace movra
