// The three exports of the MPEG-2 decoder plug-in "DGDecode.dll", which serves the frames of one project at a time.
#pragma once

#include <cstdint>

#include "platform/frame_server.h"

namespace platform {

// "openMPEG2Source": null when the project can't be opened. The record is valid until the next open or the close.
using OpenMpeg2SourceFunction = const VideoInfo*(const char* project_name);

// "getFrame": the Y, U and V planes of frame `n`, counted from 0, in one block without padding; null when the frame
// can't be delivered. The block is valid until the next call.
using GetFrameFunction = const uint8_t*(int32_t n);

// "closeVideo"
using CloseVideoFunction = void();

}  // namespace platform
