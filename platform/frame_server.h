// The interface between a program and the frame server "avisynth.dll", which turns a script into a clip of frames.
// All calls come from one thread at a time. Frames, clips, values and errors run the library's code when they are
// released, so they go first, then the environment, then the library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

inline constexpr int frame_server_interface_version = 3;

inline constexpr uint32_t pixel_type_yv12 = 0xA0000008;
inline constexpr uint32_t pixel_type_i420 = 0xA0000010;
inline constexpr uint32_t pixel_type_yuy2 = 0x60000004;

struct VideoInfo {
    int32_t width = 0;  // 0: the clip has no video
    int32_t height = 0;
    uint32_t fps_numerator = 0;
    uint32_t fps_denominator = 0;
    int32_t frame_count = 0;
    uint32_t pixel_type = 0;

    constexpr bool is_planar_420() const { return is(pixel_type_yv12) || is(pixel_type_i420); }
    constexpr bool is_yuy2() const { return is(pixel_type_yuy2); }
    constexpr bool is(uint32_t type) const { return (pixel_type & type) == type; }
};

// A view of samples that stay valid while the frame is held. The chroma planes have half the row size and height.
struct VideoFrame {
    const uint8_t* y = nullptr;  // the luma plane, or the packed samples of a YUY2 frame
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    int pitch = 0;
    int chroma_pitch = 0;  // 0: no separate chroma planes
    int row_size = 0;      // in bytes
    int height = 0;
};
using PVideoFrame = std::shared_ptr<const VideoFrame>;

// What the frame server throws for a faulty script and for a frame that it can't deliver.
struct [[gnu::visibility("default")]] AvisynthError {
    std::string message;
};

class IScriptEnvironment;

class IClip {
public:
    virtual ~IClip() = default;

    // Frame `n`, counted from 0; a number outside the clip gives the frame at the nearer end.
    virtual PVideoFrame GetFrame(int n, IScriptEnvironment* environment) = 0;
    virtual const VideoInfo& GetVideoInfo() const = 0;
};
using PClip = std::shared_ptr<IClip>;

// A value of the script language, or an array of them.
struct AVSValue {
    using Array = std::vector<AVSValue>;
    std::variant<std::monostate, bool, int, double, std::string, PClip, Array> content;

    // Empty when the value is no clip.
    PClip clip() const {
        const PClip* held = std::get_if<PClip>(&content);
        return held ? *held : nullptr;
    }
};

class IScriptEnvironment {
public:
    virtual ~IScriptEnvironment() = default;

    // Calls a function with an array of arguments. "Import" takes the name of a script, runs it and gives its last
    // value.
    virtual AVSValue Invoke(const char* name, const AVSValue& arguments) = 0;

    virtual void BitBlt(uint8_t* destination, int destination_pitch, const uint8_t* source, int source_pitch,
                        int row_size, int rows) = 0;

    // Bounds the frame cache and gives the limit in force; 0 only asks for it.
    virtual int SetMemoryMax(int megabytes) = 0;
};

// The library's one export, "CreateScriptEnvironment". The caller deletes the result, which is null for an interface
// version that the library doesn't serve.
using CreateScriptEnvironmentFunction = IScriptEnvironment*(int interface_version);

}  // namespace platform
