#include "encoder/rate/bit_plan.h"

#include <numbers>
#include <ranges>
#include <span>

#include "encoder/base/numbers.h"
#include "encoder/base/quantiser_scale.h"
#include "encoder/rate/gop_curve.h"

namespace movra {
namespace {

// Scaling stops at these targets. The largest is beyond every real GOP and leaves room for a last step.
constexpr int smallest_target = 1;
constexpr int largest_target = 1 << 30;
constexpr int beyond_every_target = std::numeric_limits<int>::max();

constexpr int most_stage_iterations = 10'000;
constexpr size_t longest_unit_stride = 999;
constexpr int most_unit_passes = 100'001;

// The GOPs' targets on their way to the average bitrate.
struct Allocation {
    int64_t gop_rate(int bits, int frames) const { return nint<int64_t>(bits * (frame_rate / frames)); }
    int64_t average_of(int64_t bits) const {
        return nint<int64_t>(static_cast<long double>(bits) * frame_rate / frame_count);
    }

    // +1 when an average has to rise, -1 when it has to fall.
    int way_from(int64_t bitrate) const { return (bitrate < target_bitrate) - (bitrate > target_bitrate); }
    int way() const { return way_from(average); }

    void add_to_total(int64_t bits) {
        total_bits += bits;
        average = average_of(total_bits);
    }

    std::span<const GopSize> gops;
    double frame_rate;
    int target_bitrate;
    std::vector<bool> gop_fixed;
    std::vector<int> gop_target_bits = {};
    std::vector<bool> own_curve = std::vector<bool>(gops.size());  // planned by its own curve, not the model
    int frame_count = 0;
    int64_t total_bits = 0;
    int64_t average = 0;  // until the first step that of the first pass, which knew no zones
};

// Black GOPs have no use for more bits and none to spare. Only those of the lowest level count as black.
std::vector<bool> darkest_gops(std::span<const GopSize> gops, int mb_count) {
    const auto gop_luma_level = [&](const GopSize& gop) {
        return nint(static_cast<float>(gop.luma_sum) / (gop.gop_frame_count * mb_count * 256));
    };
    int darkest_level = black[0];
    for (const GopSize& gop : gops) darkest_level = std::min(darkest_level, gop_luma_level(gop));

    std::vector<bool> darkest;
    for (const GopSize& gop : gops) darkest.push_back(gop_luma_level(gop) == darkest_level);
    return darkest;
}

Allocation first_allocation(const EncSettings& settings, std::span<const GopSize> gops) {
    Allocation allocation{gops, settings.frame_rate, settings.bitrate, darkest_gops(gops, settings.geometry.mb_count)};
    int64_t pass1_bits = 0;
    for (const GopSize& gop : gops) {
        const int target =
            std::clamp(truncated(gop.gop_pass1_bits * gop.gop_zone_factor), smallest_target, largest_target);
        allocation.gop_target_bits.push_back(target);
        allocation.total_bits += target;
        allocation.frame_count += gop.gop_frame_count;
        pass1_bits += gop.gop_pass1_bits;
    }
    allocation.average = allocation.average_of(pass1_bits);
    return allocation;
}

// By bisection, the first of 0..last for which `holds` fails, or `last`. It must not hold again after that.
int first_failing(int last, const std::function<bool(int)>& holds) {
    const auto values = std::views::iota(0, last);
    return static_cast<int>(std::ranges::partition_point(values, holds) - values.begin());
}

// For every GOP, the target from which on its rate is no longer low. With these the iterations need no rates.
std::vector<int> target_bounds(const Allocation& allocation, const std::function<bool(int64_t rate)>& is_low) {
    std::array<int, longest_gop + 1> by_length{};
    for (int frames = 1; frames <= longest_gop; ++frames) {
        by_length[frames] =
            first_failing(largest_target, [&](int bits) { return is_low(allocation.gop_rate(bits, frames)); });
    }
    std::vector<int> bounds;
    for (const GopSize& gop : allocation.gops) bounds.push_back(by_length[gop.gop_frame_count]);
    return bounds;
}

// A factor above 1 scales the targets below their bounds, any other the rest. Returns the change of their sum.
// A plan may take billions of these products, so the loop is kept fit for the vectoriser: it has no branch, and rounds
// as nint does by adding the largest float below one half.
int64_t scale_targets(std::span<int> targets, std::span<const int> bounds, float factor) {
    const int inversion = factor > 1 ? 0 : -1;
    int64_t change = 0;
    for (size_t gop = 0; gop < targets.size(); ++gop) {
        const int scaled = static_cast<int>(targets[gop] * factor + 0.49999997f);
        const int step = (scaled - targets[gop]) & (-(targets[gop] < bounds[gop]) ^ inversion);
        targets[gop] += step;
        change += step;
    }
    return change;
}

// Scales the GOPs that are not fixed until the average reaches or passes its target.
void scale(Allocation& allocation, float factor, std::vector<int> bounds, int iterations = most_stage_iterations) {
    const int way = factor > 1 ? 1 : -1;
    for (size_t gop = 0; gop < bounds.size(); ++gop) {
        if (allocation.gop_fixed[gop]) bounds[gop] = way > 0 ? 0 : beyond_every_target;
    }
    while (iterations-- > 0 && allocation.way() == way) {
        const int64_t change = scale_targets(allocation.gop_target_bits, bounds, factor);
        allocation.add_to_total(change);
        if (change == 0) break;
    }
}

// The very first iteration downwards goes by the GOPs' rates in the first pass, which are not those of their targets
// within a zone.
void start_scaling_down(Allocation& allocation, float factor, const std::vector<int>& floors) {
    std::vector<int> first_floors;
    for (size_t gop = 0; gop < floors.size(); ++gop) {
        first_floors.push_back(allocation.gops[gop].gop_pass1_bits < floors[gop] ? beyond_every_target : 0);
    }
    scale(allocation, factor, first_floors, 1);
    scale(allocation, factor, floors, most_stage_iterations - 1);
}

// The bits of a GOP at that rate, rounded as ever: over the GOPs per second.
double bits_at_rate(const Allocation& allocation, const GopSize& gop, double bitrate) {
    const double gops_per_second = allocation.frame_rate / gop.gop_frame_count;
    return bitrate / gops_per_second;
}

int gop_cap(const Allocation& allocation, const GopSize& gop, int upper_limit) {
    return std::max(nint(bits_at_rate(allocation, gop, upper_limit)), smallest_target);
}

void cap_gop_bits(Allocation& allocation, int upper_limit) {
    int64_t change = 0;
    for (size_t gop = 0; gop < allocation.gops.size(); ++gop) {
        const int cap = gop_cap(allocation, allocation.gops[gop], upper_limit);
        if (int& target = allocation.gop_target_bits[gop]; target > cap) {
            change += cap - target;
            target = cap;
            allocation.gop_fixed[gop] = true;
        }
    }
    allocation.add_to_total(change);
}

// A pass gives one bit to, or takes one from, every stride-th GOP. Makes, all at once, as many passes as the average
// needs to reach or pass its target, and returns their number.
int take_unit_steps(Allocation& allocation, size_t stride, int most_passes) {
    std::vector<int*> targets;
    for (size_t gop = 0; gop < allocation.gops.size(); gop += stride) {
        if (!allocation.gop_fixed[gop]) targets.push_back(&allocation.gop_target_bits[gop]);
    }

    const int way = allocation.way();
    const auto stepped = [&](int target, int passes) { return std::max(target + way * passes, smallest_target); };
    const auto change_after = [&](int passes) {
        int64_t change = 0;
        for (const int* target : targets) change += stepped(*target, passes) - *target;
        return change;
    };
    const int passes = first_failing(most_passes, [&](int count) {
        return allocation.way_from(allocation.average_of(allocation.total_bits + change_after(count))) == way;
    });

    allocation.add_to_total(change_after(passes));
    for (int* target : targets) *target = stepped(*target, passes);
    return passes;
}

// Beyond this many octaves of the step between what the model and a GOP's own curve expect of it, the model doesn't
// hold for the GOP.
constexpr float tolerated_octaves = 0.5f;

struct Bounds {
    std::vector<int> floor, cap;  // of each GOP's target
};

float start_target(const GopSize& gop) {
    return std::clamp(truncated(gop.gop_pass1_bits * gop.gop_zone_factor), smallest_target, largest_target);
}

// The GOPs that are at or below the lower rate are never scaled down, and none is planned above the upper.
Bounds target_limits(const Allocation& allocation, RateLimits limits) {
    Bounds bounds;
    for (const GopSize& gop : allocation.gops) {
        const int cap = gop_cap(allocation, gop, limits.vbr_upper_limit);
        const int lowest =
            std::min<int>(start_target(gop), truncated(bits_at_rate(allocation, gop, limits.vbr_lower_limit)));
        bounds.floor.push_back(std::min(lowest, cap));
        bounds.cap.push_back(cap);
    }
    return bounds;
}

float step_octaves(float quantiser, float other) {
    return std::log2(quantiser_scale(quantiser) / quantiser_scale(other));
}

std::vector<bool> gops_off_the_model(const Allocation& allocation, const std::vector<bool>& darkest,
                                     float first_pass_quantiser) {
    std::vector<bool> off(allocation.gops.size());
    for (size_t gop = 0; gop < off.size(); ++gop) {
        const GopSize& size = allocation.gops[gop];
        if (!has_curve(size) || darkest[gop]) continue;
        const float bits = allocation.gop_target_bits[gop];
        const float modelled = quant_from_bits(bits / size.gop_pass1_bits);
        const float own = quantiser_for(gop_curve(size, first_pass_quantiser), bits);
        off[gop] = std::abs(step_octaves(own, modelled)) > tolerated_octaves;
    }
    return off;
}

// The model inverted: the GOP's size over its first-pass size at a base quantiser.
float model_ratio(float base) {
    float low = 1e-4f, high = 1e4f;
    for (int step = 0; step < 60; ++step) {
        const float middle = std::sqrt(low * high);
        (quant_from_bits(middle) > base ? low : high) = middle;
    }
    return std::sqrt(low * high);
}

// Where the model doesn't hold for some GOPs, all targets follow from one base quantiser instead: the model's where it
// holds and the GOP's own curve where it doesn't, within the GOP's bounds. The darkest GOPs stay as they are.
void plan_on_curves(Allocation& allocation, const Bounds& bounds, const std::vector<bool>& darkest,
                    float first_pass_quantiser) {
    allocation.gop_fixed = darkest;
    const auto target_at = [&](size_t gop, float base, float ratio) {
        const GopSize& size = allocation.gops[gop];
        if (allocation.gop_fixed[gop]) return static_cast<double>(allocation.gop_target_bits[gop]);
        const float bits = allocation.own_curve[gop]
                               ? size.gop_zone_factor * bits_at(gop_curve(size, first_pass_quantiser), base)
                               : start_target(size) * ratio;
        return std::clamp<double>(bits, bounds.floor[gop], bounds.cap[gop]);
    };
    const auto total_at = [&](float base) {
        const float ratio = model_ratio(base);
        double total = 0;
        for (size_t gop = 0; gop < allocation.gops.size(); ++gop) total += target_at(gop, base, ratio);
        return total;
    };

    // By bisection over the logarithm of the quantiser: the total falls as it rises.
    const double budget =
        static_cast<double>(allocation.target_bitrate) * allocation.frame_count / allocation.frame_rate;
    float fine = min_quantiser, coarse = max_quantiser;
    for (int step = 0; step < 40; ++step) {
        const float middle = std::sqrt(fine * coarse);
        (total_at(middle) > budget ? fine : coarse) = middle;
    }
    const float base = std::sqrt(fine * coarse), ratio = model_ratio(base);

    int64_t total = 0;
    for (size_t gop = 0; gop < allocation.gops.size(); ++gop) {
        int& target = allocation.gop_target_bits[gop];
        target = std::clamp(nint(target_at(gop, base, ratio)), smallest_target, largest_target);
        if (target >= bounds.cap[gop]) allocation.gop_fixed[gop] = true;
        total += target;
    }
    allocation.total_bits = total;
    allocation.average = allocation.average_of(total);
}

void take_all_unit_steps(Allocation& allocation) {
    int passes_left = most_unit_passes;
    for (size_t stride = 1; stride <= longest_unit_stride && passes_left > 0 && allocation.way() != 0; ++stride) {
        passes_left -= take_unit_steps(allocation, stride, passes_left);
    }
}

// Unless P and B factors are asked for, the first pass codes every picture at one step, and these are the shares there.
std::vector<std::array<float, 3>> type_shares(const FirstPassSizes& sizes) {
    std::vector<std::array<float, 3>> shares;
    auto picture = sizes.picture_size_log.begin();
    for (const GopSize& gop : sizes.gops) {
        if (sizes.picture_size_log.end() - picture < gop.gop_frame_count) return {};
        std::array<float, 3> bytes{};
        for (const auto end = picture + gop.gop_frame_count; picture != end; ++picture) {
            bytes[static_cast<int>(picture->type) - 1] += picture->bytes;
        }
        const float total = bytes[0] + bytes[1] + bytes[2];
        for (float& share : bytes) share = total > 0 ? share / total : 1.f / 3;
        shares.push_back(bytes);
    }
    return shares;
}

BitPlan finished_plan(const Allocation& allocation, const FirstPassSizes& sizes, float first_pass_quantiser) {
    BitPlan plan;
    plan.gop_type_shares = type_shares(sizes);
    plan.average_bitrate = static_cast<int>(std::min<int64_t>(allocation.average, std::numeric_limits<int>::max()));
    plan.one_base_quantiser = std::ranges::find(allocation.own_curve, true) != allocation.own_curve.end();
    for (size_t gop = 0; gop < allocation.gops.size(); ++gop) {
        const GopSize& size = allocation.gops[gop];
        const int target = allocation.gop_target_bits[gop];
        const auto rate = [&](float bits) {
            return static_cast<float>(bits * allocation.frame_rate / size.gop_frame_count);
        };
        plan.planned_bits_cum.push_back(plan.planned_bits_total += target);
        plan.gop_own_curve.push_back(allocation.own_curve[gop]);
        plan.gop_base_at_one_step.push_back(allocation.own_curve[gop] &&
                                            probes_at_one_step(size.gop_probe_base, first_pass_quantiser));
        plan.gop_curve_below_two.push_back(curve_through_split_probe(size, first_pass_quantiser).has_value());
        plan.gop_steepness.push_back(allocation.own_curve[gop] ? gop_curve(size, first_pass_quantiser).exponent : 1);
        plan.gop_planned_quant.push_back(allocation.own_curve[gop]
                                             ? quantiser_for(gop_curve(size, first_pass_quantiser), target)
                                             : quant_from_bits(rate(target) / rate(size.gop_pass1_bits)));
    }
    return plan;
}

// How far the limits are drawn towards the average when there is little room between them.
float narrowing(float upper_to_lower) {
    constexpr struct {
        float from_ratio, share;
    } bands[] = {{1.6f, 0},     {1.55f, 0.1f}, {1.5f, 0.15f}, {1.45f, 0.2f}, {1.4f, 0.25f},
                 {1.35f, 0.3f}, {1.3f, 0.35f}, {1.25f, 0.4f}, {1.2f, 0.45f}, {1.15f, 0.5f},
                 {1.1f, 0.6f},  {1.06f, 0.7f}, {1.03f, 0.8f}, {1.01f, 0.9f}};
    for (const auto& band : bands) {
        if (upper_to_lower >= band.from_ratio) return band.share;
    }
    return 1;
}

RateLimits drawn_towards(int average, RateLimits limits, float share) {
    const auto drawn = [&](int limit) { return limit + truncated(share * (average - limit)); };
    return {drawn(limits.vbr_lower_limit), drawn(limits.vbr_upper_limit)};
}

}  // namespace

RateLimits vbr_rate_limits(int average, int maximum, int bias) {
    constexpr float widest_ratio = 2.4f;  // of either limit to the average
    const int upper = std::min(nint(widest_ratio * average), maximum);
    int lowest = average - truncated(std::pow(static_cast<float>(average) / upper, 1.12f) * (upper - average));
    if (average / widest_ratio > lowest) lowest = nint(average / widest_ratio);
    const int lower = std::min(truncated(1.25f * lowest), average);

    const RateLimits unbiased = drawn_towards(average, {lower, upper}, narrowing(static_cast<float>(upper) / lower));
    return drawn_towards(average, unbiased, bias / 100.f);
}

// A polynomial in 1 / ratio, continued by straight lines at both ends.
float quant_from_bits(float ratio) {
    constexpr double coefficients[] = {-0.2516187188, 2.121815104,  4.253637305,
                                       -2.625477794,  0.5941993184, -0.04601826627};
    double quantiser = 0;
    if (ratio < 0.2f) {
        quantiser = 35.9f - 98 * ratio;
    } else if (ratio > 1.5f) {
        quantiser = 3.1428f - 0.4286f * ratio;
    } else {
        for (double power = 1; const double coefficient : coefficients) {
            quantiser += coefficient / power;
            power *= ratio;
        }
    }
    return std::clamp(static_cast<float>(quantiser), min_quantiser, max_quantiser);
}

float model_exponent(float ratio) {
    constexpr float apart = 1.1f;  // the ratios measured between
    const float octaves =
        std::log2(quantiser_scale(quant_from_bits(ratio)) / quantiser_scale(quant_from_bits(apart * ratio)));
    return octaves > 0 ? std::log2(apart) / octaves : 1;
}

float expected_quantiser(const BitPlan& plan, const GopSize& gop, int index, float bits, float first_pass_quantiser) {
    if (plan.gop_own_curve.empty() || !plan.gop_own_curve[index]) return quant_from_bits(bits / gop.gop_pass1_bits);
    return quantiser_for(gop_curve(gop, first_pass_quantiser), bits);
}

namespace {

// Between codes 1 and 2 the step doubles, and a fraction splits a picture's rows between the two. Where the anchors lie
// nearer code 2, the picture types take whole codes instead, the finer one in the order in which they serve as
// references, at the cost nearest to that of the ratios.
PictureQuants whole_codes_below_two(const PictureQuants& in_ratios, float exponent,
                                    const std::array<float, 3>& shares) {
    constexpr PictureType by_reference[] = {PictureType::i, PictureType::p, PictureType::b};
    const auto cost = [&](const PictureQuants& quants) { return relative_cost(quants, 1, exponent, shares); };
    const float in_ratios_cost = cost(in_ratios);
    PictureQuants best = in_ratios;
    float best_octaves = std::numeric_limits<float>::max();
    for (int finer = 0; finer <= 3; ++finer) {
        PictureQuants whole = in_ratios;
        for (int rank = 0; rank < 3; ++rank) {
            float& quantiser = whole[by_reference[rank]];
            if (quantiser > 1 && quantiser < 2) quantiser = rank < finer ? 1 : 2;
        }
        const float octaves = std::abs(std::log2(cost(whole) / in_ratios_cost));
        if (octaves < best_octaves) best = whole, best_octaves = octaves;
    }
    return best;
}

}  // namespace

float base_in_ratios(float step, float exponent, const std::array<float, 3>& shares, int quant_ratio_mode,
                     int gop_ratio_index) {
    const float cost =
        relative_cost(set_picture_quants(step, quant_ratio_mode, gop_ratio_index), step, exponent, shares);
    return scaled_quantiser(step, std::pow(cost, 1 / exponent));
}

PictureQuants gop_picture_quants(const BitPlan& plan, int gop, float base, int quant_ratio_mode, int gop_ratio_index) {
    PictureQuants in_ratios = set_picture_quants(base, quant_ratio_mode, gop_ratio_index);
    const float exponent = plan.gop_steepness[gop];
    const bool base_at_one_step = !plan.gop_base_at_one_step.empty() && plan.gop_base_at_one_step[gop];
    if (exponent >= steepness_at_one_step) {
        if (base_at_one_step || plan.gop_type_shares.empty()) return constant_quants(base, 1, 1);
        return at_one_step(in_ratios, base, exponent, plan.gop_type_shares[gop]);
    }
    if (plan.gop_type_shares.empty()) return in_ratios;
    const std::array<float, 3>& shares = plan.gop_type_shares[gop];
    if (base_at_one_step) {
        in_ratios = set_picture_quants(base_in_ratios(base, exponent, shares, quant_ratio_mode, gop_ratio_index),
                                       quant_ratio_mode, gop_ratio_index);
    }
    if (in_ratios.q_i >= 2) return in_ratios;
    // One matrix serves the whole GOP, and the steps that it gives between codes 1 and 2 can keep no ratio. Only a GOP
    // with a curve there knows what such a step costs: by the model and the types' shares in the first pass, clean
    // film's GOPs at one step spent 1.12 to 1.28 times their plans (fast and normal, 4,000 kbit/s), and the GOPs after
    // them made it up coarser. In whole codes, from the third GOP on, all but one came within 0.89 to 1.12.
    const bool curve_below_two = !plan.gop_curve_below_two.empty() && plan.gop_curve_below_two[gop];
    const bool all_below_two = std::max({in_ratios.q_i, in_ratios.q_p, in_ratios.q_b}) < 2;
    if (curve_below_two && (all_below_two || quantiser_scale(in_ratios.q_i) < std::numbers::sqrt2_v<float>)) {
        return at_one_step(in_ratios, base, exponent, shares);
    }
    return whole_codes_below_two(in_ratios, exponent, shares);
}

BitPlan plan_bits(const EncSettings& settings, const FirstPassSizes& sizes,
                  const std::function<void(int percent)>& progress) {
    const RateLimits limits = vbr_rate_limits(settings.bitrate, settings.max_bitrate, settings.bias);
    Allocation allocation = first_allocation(settings, sizes.gops);
    const auto floors = target_bounds(allocation, [&](int64_t rate) { return rate <= limits.vbr_lower_limit; });
    const auto ceilings =
        target_bounds(allocation, [&](int64_t rate) { return rate * 1.0001f < limits.vbr_upper_limit; });
    const std::vector<int> no_ceilings(sizes.gops.size(), largest_target);

    // Three stages of ever smaller steps. Each goes one way only, and leaves what it overshoots to the next.
    const auto stage = [&](float up, const std::vector<int>& up_to, float down) {
        const bool upwards = allocation.way() > 0;
        scale(allocation, upwards ? up : down, upwards ? up_to : floors);
    };
    if (allocation.way() > 0) {
        scale(allocation, 1.01f, no_ceilings);
    } else {
        start_scaling_down(allocation, 0.99f, floors);
    }
    progress(25);
    stage(1.001f, no_ceilings, 0.999f);
    progress(50);
    cap_gop_bits(allocation, limits.vbr_upper_limit);
    stage(1.0001f, ceilings, 0.9999f);
    progress(75);

    take_all_unit_steps(allocation);

    const std::vector<bool> darkest = darkest_gops(sizes.gops, settings.geometry.mb_count);
    allocation.own_curve = gops_off_the_model(allocation, darkest, settings.cq_value);
    if (std::ranges::find(allocation.own_curve, true) != allocation.own_curve.end()) {
        plan_on_curves(allocation, target_limits(allocation, limits), darkest, settings.cq_value);
        // The model has a step at 1.5 times the first-pass size, where no base quantiser may meet the average. The unit
        // steps mend the rounding.
        if (std::abs(allocation.average - allocation.target_bitrate) * 1000 > allocation.target_bitrate) {
            stage(1.0001f, ceilings, 0.9999f);
        }
        take_all_unit_steps(allocation);
    }
    return finished_plan(allocation, sizes, settings.cq_value);
}

}  // namespace movra
