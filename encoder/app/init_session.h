// Run set-up: from the given settings to a session that is ready for its first pass.
#pragma once

#include "encoder/app/given_settings.h"
#include "encoder/passes/session.h"

namespace movra {

// Throws the first Failure that it meets, which leaves an earlier output file as it was.
// It sets the priority of the calling thread and of those that it will start.
void init_session(Session& session, const GivenSettings& given);

}  // namespace movra
