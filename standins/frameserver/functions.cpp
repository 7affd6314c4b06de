/*
 * Links the names that scripts call to the filters behind them. A table pairs each name with a
 * small adapter, which takes its values from `Arguments` in the order of the parameters, bounds
 * the numbers and hands them to a filter. The interpreter finds a row with `find_function`, checks
 * that its plug-in is loaded and then runs the adapter. LoadPlugin searches the same table and
 * notes the plug-in in the `Context` that the calls of one script share, so it has to run before
 * the filters that need it.
 */
#include "standins/frameserver/functions.h"

#include <climits>

#include "platform/paths.h"
#include "platform/text.h"
#include "standins/frameserver/colour.h"
#include "standins/frameserver/denoise.h"
#include "standins/frameserver/geometry.h"
#include "standins/frameserver/sharpen.h"
#include "standins/frameserver/source.h"
#include "standins/frameserver/timing.h"
#include "standins/video/rates.h"

namespace frameserver {
namespace {

// Declared ahead because the table names this function, while its body searches the table.
ClipRef call_load_plugin(Arguments& arguments, Context& context);

ClipRef call_source(Arguments& arguments, Context& context) {
    return open_source(platform::named_in(context.script.file, arguments.text("filename")), context.budget);
}

template <Chroma chroma>
ClipRef call_convert(Arguments& arguments, Context&) {
    const ClipRef clip = arguments.clip();
    return convert_chroma(clip, chroma, arguments.flag("interlaced", false));
}

ClipRef call_resize(Arguments& arguments, Context&) {
    const ClipRef clip = arguments.clip();
    // C++ leaves open in which order the arguments of a call are evaluated. A take therefore gets
    // a statement of its own, and only the last may stand inside the call, or the order of the
    // parameters would be lost.
    const int width = arguments.integer("target_width", 1, max_side);
    return lanczos_resize(clip, width, arguments.integer("target_height", 1, max_side));
}

ClipRef call_crop(Arguments& arguments, Context&) {
    const ClipRef clip = arguments.clip();
    const int left = arguments.integer("left", 0, max_side);
    const int top = arguments.integer("top", 0, max_side);
    // Negative sizes are let through because `crop` counts them from the far edge.
    const int width = arguments.integer("width", -max_side, max_side);
    return crop(clip, left, top, width, arguments.integer("height", -max_side, max_side));
}

ClipRef call_add_borders(Arguments& arguments, Context&) {
    const ClipRef clip = arguments.clip();
    const int left = arguments.integer("left", 0, max_side);
    const int top = arguments.integer("top", 0, max_side);
    const int right = arguments.integer("right", 0, max_side);
    return add_borders(clip, left, top, right, arguments.integer("bottom", 0, max_side));
}

// 23.976, 29.97 and 59.94 stand for the exact NTSC rates.
AVRational take_rate(Arguments& arguments) {
    constexpr double ntsc_tolerance = 0.001;
    const double numerator = arguments.number("fps");
    const int denominator = arguments.integer("denominator", 1, INT_MAX, 1);
    // The division keeps a rate given as a fraction exact: 24000 with a denominator of 1001
    // becomes 24000/1001.
    const AVRational rate = av_div_q(av_d2q(numerator, INT_MAX), {denominator, 1});
    // Zero and negative rates fail on the numerator, and a number far too large for an int on the
    // denominator, which is then 0.
    require(rate.num > 0 && rate.den > 0, "the frame rate is out of range");
    // Only a rate without a denominator is snapped: 23.976 lies about 0.00002 from 24000/1001,
    // well within the tolerance. With a denominator the script has already said exactly what it
    // wants.
    return denominator == 1 ? video::snapped_to_ntsc(rate, ntsc_tolerance) : rate;
}

// The filter is a template parameter, so that each instance is a plain function with the signature
// the table stores.
template <ClipRef filter(const ClipRef&, AVRational)>
ClipRef call_with_rate(Arguments& arguments, Context&) {
    const ClipRef clip = arguments.clip();
    return filter(clip, take_rate(arguments));
}

template <ClipRef filter(const ClipRef&)>
ClipRef call_plain(Arguments& arguments, Context&) {
    return filter(arguments.clip());
}

template <int first>
ClipRef call_select(Arguments& arguments, Context&) {
    return select_alternate(arguments.clip(), first);
}

ClipRef call_interleave(Arguments& arguments, Context&) { return interleave(arguments.clips()); }

ClipRef call_denoise(Arguments& arguments, Context& context) {
    const ClipRef clip = arguments.clip();
    const Denoising preset = denoising_preset(arguments.has("preset") ? arguments.text("preset") : "movieHQ");
    // Braces evaluate from left to right, unlike the parentheses of a call, so all takes can stand
    // inside them. The preset only supplies defaults: `ythresh=5` replaces one threshold and
    // leaves the others as the preset has them.
    const Denoising settings{arguments.integer("matrix", 0, 1, preset.flat) == 1,
                             arguments.integer("ythresh", 0, UINT8_MAX, preset.luma_threshold),
                             arguments.integer("cthresh", 0, UINT8_MAX, preset.chroma_threshold),
                             arguments.integer("t_ythresh", 0, UINT8_MAX, preset.temporal_luma_threshold),
                             arguments.integer("t_cthresh", 0, UINT8_MAX, preset.temporal_chroma_threshold),
                             arguments.number("influence", preset.influence)};
    arguments.integer("debug", 0, 1, 0);  // users' lists of values end in it
    return denoise(clip, settings, context.budget);
}

ClipRef call_sharpen(Arguments& arguments, Context&) {
    const ClipRef clip = arguments.clip();
    const Sharpening defaults;
    return sharpen(clip, {arguments.integer("threshold", 0, UINT8_MAX, defaults.threshold),
                          arguments.integer("strength", 0, UINT8_MAX, defaults.strength),
                          arguments.flag("mask", defaults.mask), arguments.flag("highq", defaults.highq)});
}

constexpr Function functions[] = {
    {"LoadPlugin", call_load_plugin},
    {"AviSource", call_source},
    {"DirectShowSource", call_source},
    {"ConvertToYV12", call_convert<Chroma::yuv420>},
    {"ConvertToYUY2", call_convert<Chroma::yuv422>},
    {"LanczosResize", call_resize},
    {"Crop", call_crop},
    {"AddBorders", call_add_borders},
    {"AssumeFPS", call_with_rate<assume_rate>},
    {"ChangeFPS", call_with_rate<change_rate>},
    {"SeparateFields", call_plain<separate_fields>},
    {"Weave", call_plain<weave>},
    {"SelectEven", call_select<0>},
    {"SelectOdd", call_select<1>},
    {"Interleave", call_interleave},
    {"Convolution3D", call_denoise, "Convolution3DYV12.dll"},
    {"Msharpen", call_sharpen, "MSharpen.dll"},
    {"ReInterpolate411", call_plain<reinterpolate_411>, "ReInterpolate411.dll"},
};

// No file is opened: the name alone enables a filter of our own.
ClipRef call_load_plugin(Arguments& arguments, Context& context) {
    // Only the last part of the path counts, so the directory a script names makes no difference.
    const std::string name = platform::native_path(arguments.text("filename")).filename();
    for (const Function& function : functions) {
        // An empty name would equal the empty plug-in of rows such as Crop, so it must match
        // nothing and end in the error below.
        if (name.empty() || !platform::equal_in_any_case(name, function.plugin)) continue;
        // The table's spelling is stored, not the script's. The interpreter later looks for
        // exactly that spelling, and the set holds views, which would dangle if they led to the
        // local `name`.
        context.loaded_plugins.insert(function.plugin);
        return nullptr;
    }
    throw std::runtime_error("the plug-in " + in_quotes(name) + " is not available");
}

}  // namespace

// The result points into a constant table, so it stays valid for the whole run.
const Function* find_function(std::string_view name) {
    for (const Function& function : functions) {
        if (platform::equal_in_any_case(name, function.name)) return &function;
    }
    return nullptr;
}

}  // namespace frameserver
