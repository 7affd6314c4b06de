/*
 * Runs a script in the AviSynth frame server and copies its frames into the encoder's buffers. The
 * environment comes first, then the clip that `avs_open_script` imports into it, then the frames.
 * Failures in setting up are thrown as a Failure, while a frame that can't be had only makes its
 * getter return false. Both getters share `with_frame` for fetching and `copy_rows` for clipping
 * and copying.
 */
#include "encoder/input/script_source.h"

#include <algorithm>

#include "encoder/base/status.h"
#include "encoder/input/streamed_copy.h"

namespace movra {
namespace {

using platform::VideoFrame;

// Copies the part of `from` that fits; a row of `into` is as long as its pitch.
void copy_rows(ScriptSource& script, Stores stores, uint8_t* into, int width, int height, const uint8_t* from,
               int pitch, int row_size, int rows) {
    // Clipping to the destination keeps a frame larger than expected from writing past it. A
    // smaller one leaves the remaining samples as they were.
    row_size = std::clamp(row_size, 0, width);
    rows = std::clamp(rows, 0, height);
    if (stores == Stores::streamed) {
        copy_rows_streamed(into, width, from, pitch, row_size, rows);
    } else {
        script.avs_env->BitBlt(into, width, from, pitch, row_size, rows);
    }
}

// Whatever the frame server throws costs only this frame.
bool with_frame(ScriptSource& script, int number, auto copy) {
    if (!script.avs_clip) return false;
    try {
        // The handle is held until `copy` returns, since the copy reads straight from the frame's
        // own memory.
        const platform::PVideoFrame frame = script.avs_clip->GetFrame(number, script.avs_env.get());
        if (frame) copy(*frame);
        return frame != nullptr;
    } catch (...) {
        return false;
    }
}

Failure script_failure(const std::string& text) {
    constexpr size_t longest_error_text = 512;
    return {StatusCode::script_error, text.substr(0, longest_error_text)};
}

// Runs the script. Each kind of exception keeps its text in a different place, hence the separate
// handlers; all end as a script error.
platform::PClip import(platform::IScriptEnvironment& environment, const std::string& name) {
    try {
        return environment.Invoke("Import", {platform::AVSValue::Array{{name}}}).clip();
    } catch (const platform::AvisynthError& error) {
        throw script_failure(error.message);
    } catch (const std::exception& error) {
        throw script_failure(error.what());
    } catch (...) {
        throw script_failure("unknown exception");
    }
}

}  // namespace

// A negative `memory_mb` leaves the frame server's limit alone. Otherwise it is asked for as the
// limit and replaced by the value that the server returns.
void avs_create_env(ScriptSource& script, int& memory_mb) {
    if (!script.avs_module.load("avisynth.dll")) throw Failure{StatusCode::no_frame_server};
    const auto create = script.avs_module.find<platform::CreateScriptEnvironmentFunction>("CreateScriptEnvironment");
    if (create) script.avs_env.reset(create(platform::frame_server_interface_version));
    if (!script.avs_env) throw Failure{StatusCode::no_script_environment};
    if (memory_mb >= 0) memory_mb = script.avs_env->SetMemoryMax(memory_mb);
}

SourceInfo avs_open_script(ScriptSource& script, const std::string& name) {
    if (!script.avs_env) throw Failure{StatusCode::no_frame_server};
    // The old clip goes first, so after a failed import the getters return false instead of
    // serving frames of the previous script.
    script.avs_clip.reset();
    const platform::PClip clip = import(*script.avs_env, name);
    // A width of 0 is how the frame server describes a clip without video, such as one with sound
    // only.
    if (!clip || clip->GetVideoInfo().width == 0) throw Failure{StatusCode::script_without_video};
    script.avs_clip = clip;
    return {clip->GetVideoInfo()};
}

bool avs_get_frame_planar(ScriptSource& script, int frame, const Geometry& geometry, Picture& into, Stores stores) {
    return with_frame(script, frame, [&](const VideoFrame& from) {
        copy_rows(script, stores, into.luma(), geometry.frame_width, geometry.frame_height, from.y, from.pitch,
                  from.row_size, from.height);
        // Without a chroma pitch there are no chroma planes to read. The picture's chroma stays as
        // it was, and the call still succeeds.
        if (from.chroma_pitch == 0) return;
        for (int plane = 1; plane < plane_count; ++plane) {
            copy_rows(script, stores, into[plane], geometry.half_width, geometry.chroma_height,
                      plane == 1 ? from.u : from.v, from.chroma_pitch, from.row_size / 2, from.height / 2);
        }
    });
}

bool avs_get_frame_packed(ScriptSource& script, int frame, const Geometry& geometry, std::span<uint8_t> into) {
    // Packed pixels take two bytes each. At a width of 720 the pitch is 1440, so a buffer of
    // 829440 bytes takes at most 576 rows.
    const int pitch = 2 * geometry.frame_width;
    return with_frame(script, frame, [&](const VideoFrame& from) {
        copy_rows(script, Stores::cached, into.data(), pitch, std::ssize(into) / pitch, from.y, from.pitch,
                  from.row_size, from.height);
    });
}

}  // namespace movra
