// The video that is encoded, whichever of the two layers reads it.
#pragma once

#include <vector>

#include "encoder/base/reporter.h"
#include "encoder/base/settings.h"
#include "encoder/base/status.h"
#include "encoder/input/project_source.h"
#include "encoder/input/script_source.h"
#include "encoder/input/source_info.h"

namespace movra {

// Its end closes the layer that is open.
struct Source {
    InputType input_type = InputType::unknown;
    SourceInfo info;
    ScriptSource script;
    ProjectSource project;
    std::vector<uint8_t> yuy2_staging;  // the packed frame that was fetched last
};

// Opens `input_name` through the layer that its ending names; `avs_memory_mb` becomes the limit in force.
// Throws a Failure; that of a faulty script has the frame server's text as its detail.
SourceInfo open_source(Source& source, EncSettings& settings);

// Imports the script again. Throws as above, also when the clip's size, length or pixel type is no longer the same.
void reload_script(Source& source, const EncSettings& settings);

// Throws a Failure unless the open source can give pictures of this format.
void check_source_kind(const Source& source, ChromaFormat chroma_format);

// Source frame `frame` as planes. A frame that can't be fetched is reported as one of pass `pass`, and the picture
// keeps its content, or gets that of the packed frame before.
void fetch_frame(Source& source, const EncSettings& settings, int frame, Picture& into, int pass, Reporter& reporter);

}  // namespace movra
