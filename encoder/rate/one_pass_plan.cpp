// Turns the sizes of the samples into a plan of bytes for every frame.
#include <map>
#include <numeric>

#include "encoder/base/numbers.h"
#include "encoder/rate/one_pass_model.h"

namespace movra {
namespace {

using FrameBytes = std::vector<int64_t>;

// The plan is laid out in GOPs of this length, whatever the real ones are.
constexpr int nominal_gop = 15;

// A nominal GOP above the first share of the maximum bitrate is brought to the second.
constexpr float tolerated_peak = 0.85f;
constexpr float capped_peak = 0.8f;

constexpr int smoothing_passes = 100;

int64_t sum(std::span<const int64_t> bytes) { return std::accumulate(bytes.begin(), bytes.end(), int64_t{0}); }

// Each sample's size holds from the end of the GOP that it stands for; the first one's also before.
FrameBytes sample_steps(int frames, std::span<const int> positions, std::span<const int> sample_sizes) {
    FrameBytes plan;
    for (size_t sample = 0; sample < positions.size(); ++sample) {
        const bool last = sample + 1 == positions.size();
        const int end = last ? frames : std::min(positions[sample + 1] + nominal_gop - 1, frames - 1);
        plan.resize(end, std::max(sample_sizes[sample] / nominal_gop, 1));
    }
    return plan;
}

// Rounds the running sum instead of the entries, so that it meets the target however small they are.
void scale_in_one_step(FrameBytes& plan, long double target) {
    const long double factor = target / sum(plan);
    int64_t before = 0, after = 0;
    for (int64_t& bytes : plan) {
        before += bytes;
        bytes = nint<int64_t>(before * factor) - after;
        after += bytes;
    }
}

// In steps of 0.1 % until the sum reaches or passes the target. Equal entries go the same way, and are scaled once.
void rescale(FrameBytes& plan, long double target) {
    struct Size {
        int64_t bytes = 0;
        int frames = 0;
    };
    std::map<int64_t, Size> sizes;
    for (const int64_t bytes : plan) sizes[bytes] = {bytes, sizes[bytes].frames + 1};

    int64_t total = sum(plan);
    const bool upwards = total < target;
    const auto reached = [&] { return upwards ? total >= target : total <= target; };
    while (!reached()) {
        int64_t change = 0;
        for (auto& [original, size] : sizes) {
            const int64_t scaled = nint<int64_t>(size.bytes * (upwards ? 1.001f : 0.999f));
            change += (scaled - size.bytes) * size.frames;
            size.bytes = scaled;
        }
        if (change == 0) break;  // such a step is lost on entries of up to 500 bytes
        total += change;
    }
    for (int64_t& bytes : plan) bytes = sizes[bytes].bytes;
    if (!reached()) scale_in_one_step(plan, target);
}

void cap_peaks(FrameBytes& plan, const EncSettings& settings) {
    for (size_t first = 0; first + nominal_gop < plan.size(); first += nominal_gop) {
        const std::span gop = std::span(plan).subspan(first, nominal_gop);
        const double rate = sum(gop) * 8 * settings.frame_rate / nominal_gop;
        if (rate <= tolerated_peak * settings.max_bitrate) continue;
        for (int64_t& bytes : gop) bytes = truncated<int64_t>(bytes * (capped_peak * settings.max_bitrate / rate));
    }
}

void smooth(FrameBytes& plan) {
    for (size_t frame = 1; frame + 1 < plan.size(); ++frame) {
        plan[frame] = (plan[frame - 1] + plan[frame] + plan[frame + 1] + 1) / 3;
    }
}

}  // namespace

std::vector<int64_t> vbr1_fit_model(const EncSettings& settings, std::span<const int> positions,
                                    std::span<const int> sample_sizes) {
    const int frames = settings.frames_to_encode();
    const long double target = static_cast<long double>(frames) * settings.bitrate / (8 * settings.frame_rate);

    FrameBytes plan = sample_steps(frames, positions, sample_sizes);
    rescale(plan, target);
    cap_peaks(plan, settings);
    for (int pass = 0; pass < smoothing_passes; ++pass) smooth(plan);
    rescale(plan, target);
    std::partial_sum(plan.begin(), plan.end(), plan.begin());
    return plan;
}

}  // namespace movra
