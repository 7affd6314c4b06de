// The pass drivers. Each runs a whole pass on the calling thread and writes its part of the log.
#pragma once

#include "encoder/base/status.h"
#include "encoder/passes/session.h"

namespace movra {

// The statistics pass of two-pass VBR, or the whole encode of the other modes.
// A failure has been written to the log when it is returned; showing it is left to the caller.
StatusCode encode_pass1(Session& session);

// The plan and the writing pass of two-pass VBR.
StatusCode encode_pass2(Session& session);

}  // namespace movra
