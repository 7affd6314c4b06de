// The source layer for scripts: the frame server "avisynth.dll", its environment and the imported clip.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "encoder/base/planes.h"
#include "encoder/input/source_info.h"
#include "platform/library.h"

namespace movra {

// The members are released from the last to the first, as the frame server needs it.
struct ScriptSource {
    platform::Library avs_module;
    std::unique_ptr<platform::IScriptEnvironment> avs_env;
    platform::PClip avs_clip;
};

// A limit of 0 or more is replaced by the limit in force. Throws a Failure.
void avs_create_env(ScriptSource& script, int& memory_mb);

// Releases the clip before, so that none is open when this throws its Failure.
SourceInfo avs_open_script(ScriptSource& script, const std::string& name);

// How a planar frame's samples reach the destination: through the caches, for one that is read again at once, or
// past them, for one that nothing reads before it has left them anyway.
enum class Stores { cached, streamed };

// False, with the destination as it was, when the frame can't be fetched. What is too large for it is left out.
bool avs_get_frame_planar(ScriptSource& script, int frame, const Geometry& geometry, Picture& into, Stores stores);
bool avs_get_frame_packed(ScriptSource& script, int frame, const Geometry& geometry, std::span<uint8_t> into);

}  // namespace movra
