// The passes' sections of the log.
#pragma once

#include <string_view>

#include "encoder/passes/pass.h"

namespace movra {

// A line whose label is padded to 33 columns.
void log_value(Reporter& reporter, std::string_view label, std::string_view value);

// The banner, the settings and the source.
void log_header(Reporter& reporter, const EncSettings& settings);

void log_pass_time(const Pass& pass, double seconds);

// After the writing pass. The mismatches also go to standard error.
void log_encoding_statistics(const Pass& pass, const Pass2IntakeRecord& mismatches, double total_seconds);

void log_failure(Reporter& reporter, const Failure& failure);

}  // namespace movra
