// From what the user asked for to the settings in force, in the steps of set-up. A step that finds the run impossible
// throws a Failure.
#pragma once

#include <string>
#include <vector>

#include "encoder/app/given_settings.h"
#include "encoder/input/source_info.h"

namespace movra {

using Warnings = std::vector<std::string>;

// Before the source is open: checks that nothing is missing, and brings the settings into agreement with each other.
EncSettings working_settings(const GivenSettings& given, Warnings& warnings);

// The coded picture of such a source.
Geometry checked_geometry(const SourceInfo& info, InputType input_type, ChromaFormat chroma_format);

// With the geometry, the source's length and its frame rate in `settings`: settles all that depends on them.
void fit_to_source(EncSettings& settings, const GivenSettings& given, Warnings& warnings);

}  // namespace movra
