// The plug-in's exports. They have no handle to pass, so the open project is the library's state.
#include <exception>
#include <optional>

#include "platform/decoder_plugin.h"
#include "platform/paths.h"
#include "standins/decoder/project.h"

namespace {

std::optional<decoder::Project> project;

}  // namespace

extern "C" {

[[gnu::visibility("default")]] platform::OpenMpeg2SourceFunction openMPEG2Source;
[[gnu::visibility("default")]] platform::GetFrameFunction getFrame;
[[gnu::visibility("default")]] platform::CloseVideoFunction closeVideo;

const platform::VideoInfo* openMPEG2Source(const char* project_name) try {
    return &project.emplace(platform::native_path(project_name)).info();
} catch (const std::exception&) {
    return nullptr;
}

const uint8_t* getFrame(int32_t n) try {
    if (!project) return nullptr;
    return project->frame(n);
} catch (const std::exception&) {
    return nullptr;
}

void closeVideo() { project.reset(); }
}
