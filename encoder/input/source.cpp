/*
 * Opens a script or project input and delivers its frames as planes. open_source picks the layer
 * from the name and fills source.info, which later calls rely on: reload_script compares a fresh
 * import with it, check_source_kind judges it against the chroma format, and fetch uses it to
 * choose between the packed and the planar path. fetch_frame wraps fetch, so a frame that fails is
 * reported and does not end the run here. The staging buffer in Source outlives each call, and its
 * old content matters when a packed fetch fails.
 */
#include "encoder/input/source.h"

#include "encoder/base/fields.h"
#include "encoder/input/picture_borders.h"
#include "encoder/input/yuy2_kernels.h"

namespace movra {
namespace {

// Black, for a first fetch that fails.
void allocate_staging(std::vector<uint8_t>& staging, const Geometry& geometry) {
    // YUY2 takes two bytes a pixel, so a 720 x 480 picture needs 691200. Even bytes are luma and
    // odd ones chroma, hence the alternation.
    staging.resize(2 * geometry.luma_size);
    for (size_t i = 0; i < staging.size(); ++i) staging[i] = black[i % 2];
}

bool fetch_packed(Source& source, const EncSettings& settings, int frame, Picture& into) {
    const Geometry& geometry = settings.geometry;
    // True on the first call or after a change of size. Otherwise the buffer must be left alone,
    // as it holds the last good frame.
    if (std::ssize(source.yuy2_staging) != 2 * geometry.luma_size) allocate_staging(source.yuy2_staging, geometry);
    // A failure does not stop the conversion below: the staging buffer is then unchanged and is
    // still turned into planes.
    const bool fetched = avs_get_frame_packed(source.script, frame, geometry, source.yuy2_staging);
    const Yuy2Kernels& kernels = yuy2_kernels(settings.simd_level);
    const bool is_420 = geometry.chroma_format == ChromaFormat::yuv420;
    (is_420 ? kernels.yuy2_to_420_progressive : kernels.yuy2_to_422)(source.yuy2_staging.data(), into, geometry);
    return fetched;
}

bool fetch(Source& source, const EncSettings& settings, int frame, Picture& into, int pass) {
    // Projects leave here, so the pixel kind and the choice of stores below concern scripts only.
    if (source.input_type == InputType::project) return d2v_get_frame(source.project, frame, settings.geometry, into);
    if (source.info.source_kind() == SourceKind::packed_yuy2) return fetch_packed(source, settings, frame, into);
    // The second pass reads a slot next when its GOP is coded, a GOP or more later: stored through the caches, the
    // frame would only push the coding threads' references out of them.
    const Stores stores = pass == 2 ? Stores::streamed : Stores::cached;
    return avs_get_frame_planar(source.script, frame, settings.geometry, into, stores);
}

void report_fetch_error(Reporter& reporter, int pass, int frame) {
    const std::string text = "pass " + std::to_string(pass) + ", Avisynth error in frame";
    reporter.display.set_text(Control::info_line, labelled(labelled(" " + text, 34, integer_field(frame, 8)), 80, ""));
    // The log and the complaint take the bare number, as in "pass 2, Avisynth error in frame
    // 1234".
    const std::string line = text + " " + std::to_string(frame);
    reporter.log(line);
    reporter.complain(line);
}

// Pixel types are compared by kind, since the kind decides which fetch path runs.
bool fits_the_same_slots(const SourceInfo& a, const SourceInfo& b) {
    return a.width == b.width && a.height == b.height && a.frame_count == b.frame_count &&
           a.source_kind() == b.source_kind();
}

}  // namespace

SourceInfo open_source(Source& source, EncSettings& settings) {
    source.input_type = detect_input_type(settings.input_name);
    switch (source.input_type) {
        case InputType::script:
            // The environment must exist before a script can be imported into it.
            avs_create_env(source.script, settings.avs_memory_mb);
            source.info = avs_open_script(source.script, settings.input_name);
            break;
        case InputType::project:
            d2v_load_library(source.project);
            source.info = d2v_open(source.project, settings.input_name);
            break;
        case InputType::unknown: throw Failure{StatusCode::unknown_input_type};
    }
    return source.info;
}

void reload_script(Source& source, const EncSettings& settings) {
    // source.info is not overwritten, so each reload is measured against the clip that open_source
    // found.
    if (fits_the_same_slots(avs_open_script(source.script, settings.input_name), source.info)) return;
    // The mismatched clip is already in place by now; dropping it keeps later fetches from reading
    // it.
    source.script.avs_clip.reset();
    throw Failure{StatusCode::script_error, "the size, length or pixel type of the clip has changed"};
}

void check_source_kind(const Source& source, ChromaFormat chroma_format) {
    const SourceKind kind = source.info.source_kind();
    if (kind == SourceKind::unsupported) throw Failure{StatusCode::incompatible_input};
    // This holds for both layers: planar 4:2:0 input is not upsampled to 4:2:2.
    if (chroma_format == ChromaFormat::yuv422 && kind != SourceKind::packed_yuy2)
        throw Failure{StatusCode::chroma_422_needs_yuy2};
    // A project's frames arrive as planes, and only packed frames are converted.
    if (chroma_format == ChromaFormat::yuv420 && kind != SourceKind::planar_420 &&
        source.input_type == InputType::project)
        throw Failure{StatusCode::chroma_420_needs_yv12};
}

// The extension runs after a failed fetch too, on whatever the picture then holds.
void fetch_frame(Source& source, const EncSettings& settings, int frame, Picture& into, int pass, Reporter& reporter) {
    if (!fetch(source, settings, frame, into, pass)) report_fetch_error(reporter, pass, frame);
    extend_to_frame_height(into, settings.geometry);
}

}  // namespace movra
