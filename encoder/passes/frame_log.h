// The frame log: a line for every picture that a rate-controlled pass writes.
#pragma once

#include <filesystem>

#include "encoder/base/thread_context.h"
#include "platform/text_file.h"

namespace movra {

// Opens the file and writes its header. Throws a Failure.
void open_frame_log(platform::TextFile& frame_log, const std::filesystem::path& name);

// `number` is the picture's place in the coding order of the pass. Throws a Failure.
void write_picture_log_line(platform::TextFile& frame_log, int number, const PictureJob& job);

}  // namespace movra
