// The passes' sections of the log.
#pragma once

#include "encoder/passes/pass.h"

namespace movra {

// The banner, the settings and the source.
void log_header(Reporter& reporter, const EncSettings& settings);

void log_pass_time(const Pass& pass, double seconds);

// After the writing pass. The mismatches also go to standard error.
void log_encoding_statistics(const Pass& pass, const Pass2IntakeRecord& mismatches, double total_seconds);

// A complete stream whose average is more than 2 % away from the asked one is told as a warning.
void warn_of_missed_bitrate(const Pass& pass);

void log_failure(Reporter& reporter, const Failure& failure);

}  // namespace movra
