/*
 * Runs a GOP's pictures through a model of the decoder's buffer, to tell whether the GOP can be
 * kept as coded. gop_picture_bits lists what leaves and vbv_refills what enters; vbv_check_gop
 * plays the two against each other from vbv_fullness on. A rejected GOP leaves vbv_fullness alone,
 * so its next coding is judged from the same start.
 */
#include "encoder/rate/vbv.h"

#include <numeric>
#include <optional>
#include <utility>

#include "encoder/base/numbers.h"

namespace movra {
namespace {

// By level, in bits.
constexpr int critical_levels[] = {500'000, 2'000'000, 2'400'000};

constexpr float large_picture_share = 0.95f;  // of the mean
constexpr float critical_raise = 1.05f;
constexpr float underflow_raise = 1.1f;

// A decoder goes by the rate that the stream signals, which the source's may only come close to.
int bits_in_fields(const EncSettings& settings, int fields) {
    // The higher frame rate means the shorter display time, and so the fewer bits. The bit rate
    // counts in units of 400 bit/s: at 10,000 units and 25 frames a second, two fields bring
    // 160,000 bits and three 240,000.
    const double frame_rate = std::max(settings.frame_rate, frame_rate_table[settings.display_rate_code()]);
    return truncated(settings.bit_rate_value() * 400.0 * fields / (2 * frame_rate));
}

void raise_large_pictures(std::span<const int> picture_bits, std::span<float> factors) {
    const int64_t gop_bits = std::accumulate(picture_bits.begin(), picture_bits.end(), int64_t{0});
    // The limit lies below the mean, so at least the largest picture passes it. For 300, 100, 100
    // and 100 kbit the mean is 150 and the limit 142.5: the first alone is raised.
    const int large = nint(large_picture_share * gop_bits / picture_bits.size());
    for (size_t i = 0; i < picture_bits.size(); ++i) {
        if (picture_bits[i] > large) factors[i] *= critical_raise;
    }
}

}  // namespace

VbvState::VbvState(const EncSettings& settings)
    : vbv_size(level_vbv_bits(settings.mpeg_level_code)),
      vbv_critical_level(critical_levels[static_cast<int>(settings.mpeg_level_code) - 1]),
      vbv_bits_per_period(bits_in_fields(settings, 2)),
      vbv_bits_per_three_fields(bits_in_fields(settings, 3)) {}

std::vector<int> gop_picture_bits(std::span<const PictureSize> gop, int header_bits) {
    std::vector<int> bits;
    for (const PictureSize& picture : gop)
        bits.push_back(8 * picture.bytes + picture_margin_bits + std::exchange(header_bits, 0));
    return bits;
}

std::vector<int> vbv_refills(VbvState& vbv, const GopTables& tables, const GopPulldown& pulldown) {
    std::vector<int> refills;
    for (int i = 0; i < tables.length; ++i) {
        int fields = pulldown.field_count(tables.display_offset(i));
        if (tables.type(i) != PictureType::b) std::swap(fields, vbv.anchor_fields);
        refills.push_back(fields == 3 ? vbv.vbv_bits_per_three_fields : vbv.vbv_bits_per_period);
    }
    return refills;
}

VbvVerdict vbv_check_gop(VbvState& vbv, std::span<const int> picture_bits, std::span<const int> refills,
                         std::span<float> factors, bool may_reject) {
    // A GOP is judged with its debts. One that is accepted in spite of them makes the decoder wait, and leaves none.
    int64_t balance = vbv.vbv_fullness, fullness = vbv.vbv_fullness;
    std::optional<size_t> first_underflow;
    vbv.vbv_minimum = vbv.vbv_size;
    for (size_t i = 0; i < picture_bits.size(); ++i) {
        // From 100 kbit, a picture of 300 and a refill of 160 leave the balance at -40, but the
        // fullness at 160.
        balance -= picture_bits[i];
        fullness = std::max<int64_t>(fullness - picture_bits[i], 0);
        vbv.vbv_minimum = std::min(vbv.vbv_minimum, static_cast<int>(fullness));
        if (balance < 0 && !first_underflow) first_underflow = i;
        for (int64_t* bits : {&balance, &fullness}) *bits = std::min<int64_t>(*bits + refills[i], vbv.vbv_size);
    }

    vbv.underflowed = first_underflow.has_value();
    // Tested first, so a GOP that underflows and also ends low has its large pictures raised, not
    // the one that underflowed.
    if (may_reject && balance < vbv.vbv_critical_level) {
        raise_large_pictures(picture_bits, factors);
        return VbvVerdict::critical;
    }
    if (may_reject && first_underflow) {
        factors[*first_underflow] *= underflow_raise;
        return VbvVerdict::underflow;
    }
    vbv.vbv_fullness = static_cast<int>(fullness);
    std::ranges::fill(factors.first(picture_bits.size()), 1.f);
    return VbvVerdict::accept;
}

}  // namespace movra
