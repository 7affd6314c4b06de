// Names, checks and opens the files that a run writes. Every routine throws a Failure.
#pragma once

#include "encoder/app/given_settings.h"
#include "encoder/passes/session.h"

namespace movra {

// The input exists, and no file that is written is also read, or written under a second name.
void check_file_names(const EncSettings& settings, const GivenSettings& given);

// Takes the first free name, when the run has two passes and no database yet.
void open_pass_database(Session& session);

// Sees that the output can be made, leaving an earlier one as it is, and opens all the other files.
// None may be a video that the open source reads.
void open_side_files(Session& session);

// Deletes an earlier output.
void open_output(Session& session);

}  // namespace movra
