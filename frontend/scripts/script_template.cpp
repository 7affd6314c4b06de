/*
 * Puts together the rows of one script, from the plugins to the closing sharpen row; the mode
 * chooses the filter rows and the target the resizing. The order of the rows is that of the
 * script, so a plugin is loaded before the rows that call it. Whichever groups come out empty, the
 * first row must carry A and the last one K.
 */
#include "frontend/scripts/script_template.h"

#include <algorithm>

namespace zorbel {
namespace {

using enum Joiner;

bool is_one_of(const ResizeTarget& target, std::initializer_list<int> buttons) {
    return target && std::ranges::count(buttons, target->button) > 0;
}

ScriptTemplate denoiser_rows(FilterMode mode) {
    if (mode == FilterMode::None) return {};
    return {{R"(LoadPlugin("{tools}\Convolution3DYV12.dll"))", A}};
}

ScriptTemplate opening_rows(FilterMode mode, const ResizeTarget& target) {
    // Without denoising the first row here opens the script, and so takes A. An A any later would
    // overwrite the rows already written.
    return {
        {R"({load_sharpen}("{tools}\MSharpen.dll"))", mode == FilterMode::None ? A : B},
        {R"({load_reinterpolate}("{tools}\ReInterpolate411.dll"))",
         mode == FilterMode::Progressive && is_one_of(target, {12}) ? C : B},
        {"{plugin1}", C},
        {"{plugin2}", C},
        {"{plugin3}", D},
        {R"({source_filter}("{source}\%%x"))", B},
        {"{reinterpolate}", D},
    };
}

ScriptTemplate progressive_rows(const ResizeTarget& target) {
    const Joiner last = !target ? C : is_one_of(target, {23}) ? G : D;
    return {{"converttoyv12()", D}, {"Convolution3D {preset}", last}};
}

// The two fields are denoised apart, whichever comes first.
ScriptTemplate interlaced_rows(const ResizeTarget& target) {
    const Joiner last = !target ? J : is_one_of(target, {12}) ? I : is_one_of(target, {13, 15, 17, 24}) ? G : H;
    return {
        {"converttoyv12(interlaced=true)", D},
        {"SeparateFields()", E},
        {"odd=SelectOdd.Convolution3D {preset}", D},
        {"evn=SelectEven.Convolution3D {preset}", D},
        {"Interleave(evn,odd)", G},
        {"Weave()", last},
    };
}

ScriptTemplate filter_rows(FilterMode mode, const ResizeTarget& target) {
    // The user's conversion is used here alone; the denoising rows bring their own converttoyv12.
    if (mode == FilterMode::None) return {{"{conversion}", target ? E : B}};
    return mode == FilterMode::Progressive ? progressive_rows(target) : interlaced_rows(target);
}

ScriptTemplate resize_rows(const ResizeTarget& target) {
    if (!target) return {};
    const auto pair = [](int x, int y) { return std::to_string(x) + ',' + std::to_string(y); };
    const std::string resize = "LanczosResize(" + pair(target->width, target->height) + ')';
    if (target->level == OverscanLevel::None) return {{resize, C}};
    // The pair is given twice, for left and top and then for right and bottom. Button 18 has
    // 336,224 with borders of 8,8: 336 + 16 by 224 + 16 makes 352 by 240 again.
    const std::string borders = pair(target->side_border, target->top_border);
    return {{resize, F}, {"AddBorders(" + borders + ',' + borders + ')', B}};
}

// The sharpen row has to stay last: K opens no further echo, so a row behind it would run into its
// redirection.
ScriptTemplate closing_rows() {
    return {
        {"{command1}", C},
        {"{command2}", B},
        {"{command3}", C},
        {"{command4}", C},
        {"{sharpen}(threshold={threshold},strength={strength},mask={mask},highq={highq})", K},
    };
}

}  // namespace

ScriptTemplate script_template(FilterMode mode, const ResizeTarget& target) {
    ScriptTemplate rows = denoiser_rows(mode);
    for (const ScriptTemplate& more :
         {opening_rows(mode, target), filter_rows(mode, target), resize_rows(target), closing_rows()}) {
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

}  // namespace zorbel
