// The frame log: a line for every picture that a rate-controlled pass writes.
#pragma once

#include <string>

#include "encoder/base/thread_context.h"

namespace movra {

// `number` is the picture's place in the coding order of the pass.
std::string frame_log_line(int number, const PictureJob& job);

}  // namespace movra
