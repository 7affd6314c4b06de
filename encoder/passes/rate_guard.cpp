#include "encoder/passes/rate_guard.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "encoder/base/numbers.h"
#include "encoder/passes/picture_scheduler.h"
#include "encoder/rate/max_bitrate.h"

namespace movra {
namespace {

// The window and the VBV check together may ask for this many codings for each picture of a GOP.
constexpr int requests_per_picture = 4;
constexpr int most_easings = 3;
constexpr int most_aimed_codings = 2;

// What the checks have asked for since the GOP's first coding.
struct Requests {
    std::vector<float> picture_quant_factors;  // in coding order
    std::optional<std::vector<int>> limits;    // of the pictures' bytes, for the next coding only
    int reencode_count = 0;                    // since the GOP last kept the maximum bitrate
    std::optional<RateAim> aim = {};
    int easings = 0;
    int buffer_requests = 0;
    bool last_coding = false;
    std::optional<AimedCoding> aimed_coding_before = {};
    int aimed_codings = 0;
};

// With these bytes any picture can still be recognised.
int decent_bytes(const EncSettings& settings) { return level_vbv_bytes(settings.mpeg_level_code) / 16; }

// The plan and the window shrink neighbours in proportion. A small picture, which was `bytes` long, is spared: it has
// little to give, and a black one could only turn into a bare, grey one.
int sparing(const EncSettings& settings, int limit, int bytes) {
    return std::max(limit, std::min(bytes, decent_bytes(settings)));
}

int picture_size_limit(const EncSettings& settings, const RateGuard& guard, const PictureJob& job, int picture) {
    const int vbv_bytes = level_vbv_bytes(settings.mpeg_level_code);
    const int limit = settings.unlimited_pictures ? no_size_limit : vbv_bytes * 3 / 4;
    if (guard.single_pass() || settings.novbv_flag) return limit;
    if (job.type != PictureType::b)
        return std::min(limit, sparing(settings, guard.picture_limit_table[picture], job.context->pass1_picture_bytes));
    const int left_by_anchors = vbv_bytes - job.forward->picture_bytes() - job.backward->picture_bytes();
    return std::clamp(left_by_anchors, decent_bytes(settings), limit);
}

void code_as_requested(Pass& pass, const RateGuard& guard, const CodingSetup& setup, Gop& gop,
                       const Requests& requests) {
    const auto prepare = [&](PictureJob& job, int position) {
        const float quantiser =
            std::min(gop.quants[job.type] * requests.picture_quant_factors[position], max_quantiser);
        if (guard.single_pass()) gop.quants[job.type] = quantiser;  // a raise holds for the rest of the GOP
        job.quantiser_x1000 = nint(1000 * coded_quantiser(quantiser, gop.matrix_sixteenths[job.type]));
        job.size_limit = picture_size_limit(pass.settings, guard, job, gop.first_picture + position);
        if (requests.limits) job.size_limit = std::min(job.size_limit, (*requests.limits)[position]);
    };
    const auto begin = [&gop](const PictureJob& job, int position) {
        if (job.first_attempt && gop.restore_macroblocks) gop.restore_macroblocks(position);
    };
    code_pictures(setup, pass.session.control, gop.jobs, prepare, begin);
    for (PictureJob& job : gop.jobs) job.first_attempt = false;
}

bool max_bitrate_rejects(const EncSettings& settings, const RateGuard& guard, Gop& gop, Requests& requests) {
    const auto limiter = guard.single_pass() ? limit_max_bitrate_single_pass : limit_max_bitrate;
    const GopCoding coding = {gop.quants, gop.gop_bitrate(settings.frame_rate)};
    const bool rejected = limiter(gop.quants, coding.gop_bitrate, requests.reencode_count, settings);
    requests.reencode_count = rejected ? requests.reencode_count + 1 : 0;
    if (rejected) requests.aim = aim_at_maximum(coding, settings.max_bitrate, !guard.single_pass());
    return rejected;
}

// Not once the buffer has asked for less.
bool overshoot_rejects(const EncSettings& settings, Gop& gop, Requests& requests) {
    if (!requests.aim || requests.buffer_requests > 0 || requests.easings == most_easings) return false;
    const std::optional<PictureQuants> eased =
        ease_overshoot(*requests.aim, {gop.quants, gop.gop_bitrate(settings.frame_rate)});
    if (!eased) return false;
    ++requests.easings;
    gop.quants = *eased;
    return true;
}

// A GOP of the second pass, until it keeps what the plan has left it as far as the GOPs after it cannot make it up.
bool aim_rejects(const RateGuard& guard, Gop& gop, Requests& requests) {
    if (!guard.gop_aim || requests.aimed_codings == most_aimed_codings) return false;
    const AimedCoding coding = {gop.quants, gop.picture_bits(), gop.matrix_sixteenths};
    const std::optional<PictureQuants> again = code_gop_again(*guard.gop_aim, coding, requests.aimed_coding_before);
    if (!again) return false;
    ++requests.aimed_codings;
    requests.aimed_coding_before = coding;
    // The aim now sets the GOP's size: easing it back towards the maximum would undo the coarser coding it asks for.
    requests.aim.reset();
    gop.quants = *again;
    return true;
}

bool has_requests_left(const Gop& gop, const Requests& requests) {
    return requests.buffer_requests < requests_per_picture * gop.length();
}

bool window_rejects(const EncSettings& settings, const RateGuard& guard, const Gop& gop, Requests& requests) {
    if (!guard.single_pass() || gop.quants.exhausted() || !has_requests_left(gop, requests)) return false;
    const std::vector<PictureSize> sizes = gop.picture_sizes();
    requests.limits = anchor_window_limits(guard.window, sizes, guard.vbv.vbv_size / 8);
    if (!requests.limits) return false;
    for (int i = 0; i < gop.length(); ++i)
        (*requests.limits)[i] = sparing(settings, (*requests.limits)[i], sizes[i].bytes);
    ++requests.buffer_requests;
    return true;
}

bool any_quantiser_can_rise(const Gop& gop, std::span<const float> before, std::span<const float> after) {
    for (int i = 0; i < gop.length(); ++i) {
        if (after[i] > before[i] && gop.jobs[i].quantiser_x1000 < 1000 * max_quantiser) return true;
    }
    return false;
}

void show_buffer_level(Display& display, const VbvState& vbv) {
    if (display.show_buffer_flag()) display.set_bar(Control::buffer_bar, nint(100.0 * vbv.vbv_minimum / vbv.vbv_size));
}

bool vbv_rejects(Display& display, VbvState& vbv, const Gop& gop, std::span<const int> refills, Requests& requests) {
    const int header_bits = 8 * gop.stream_header_bytes.byte_count();
    const std::vector<PictureSize> sizes = gop.picture_sizes();
    const std::vector<float> factors_before = requests.picture_quant_factors;
    const VbvVerdict verdict = vbv_check_gop(vbv, gop_picture_bits(sizes, header_bits), refills,
                                             requests.picture_quant_factors, !requests.last_coding);
    show_buffer_level(display, vbv);
    if (verdict == VbvVerdict::accept) return false;

    display.set_text(Control::status_line,
                     verdict == VbvVerdict::critical ? "VBV at critical level" : "underflow, fixing VBV");
    ++requests.reencode_count;
    ++requests.buffer_requests;
    requests.last_coding = !has_requests_left(gop, requests) ||
                           !any_quantiser_can_rise(gop, factors_before, requests.picture_quant_factors);
    if (requests.last_coding) requests.limits = vbv_picture_limits(vbv, sizes, header_bits, refills);
    return true;
}

// Only when the maximum bitrate doesn't even carry pictures without any content.
void report_underflow(Pass& pass, RateGuard& guard, const Gop& gop) {
    if (std::exchange(guard.underflow_reported, true)) return;
    pass.session.reporter.warn("maximum bitrate too low, VBV underflow from frame " +
                               std::to_string(pass.settings.first_frame + gop.first_picture));
}

}  // namespace

void code_gop_within_limits(Pass& pass, RateGuard& guard, const CodingSetup& setup, Gop& gop) {
    const std::vector<int> refills = vbv_refills(guard.vbv, gop.tables, gop.pulldown);
    Requests requests = {.picture_quant_factors = std::vector<float>(gop.length(), 1), .limits = {}};
    const auto rejected = [&] {
        requests.limits.reset();
        if (!requests.last_coding && max_bitrate_rejects(pass.settings, guard, gop, requests)) return true;
        if (overshoot_rejects(pass.settings, gop, requests)) return true;
        if (!requests.last_coding && aim_rejects(guard, gop, requests)) return true;
        if (pass.settings.novbv_flag) return false;
        if (!requests.last_coding && window_rejects(pass.settings, guard, gop, requests)) return true;
        return vbv_rejects(pass.display, guard.vbv, gop, refills, requests);
    };
    do {
        code_as_requested(pass, guard, setup, gop, requests);
    } while (rejected());

    commit_anchor_window(guard.window, gop.picture_sizes());
    if (guard.vbv.underflowed) report_underflow(pass, guard, gop);
}

}  // namespace movra
