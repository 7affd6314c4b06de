/*
 * Gives each macroblock of a picture its quantiser code, finer where the luma is smooth and
 * coarser where it is busy. The classes written by the first function are read by the second, so
 * classification has to come first unless the pass asks for uniform codes. A fractional quantiser
 * is met by mixing two neighbouring codes over whole rows.
 */
#include "encoder/coding/mb_quant.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "encoder/base/numbers.h"
#include "encoder/base/quantiser_scale.h"

namespace movra {
namespace {

constexpr int aq_class_count = 1 << aq_class_bits;

// The luma variances at which the classes after the first begin.
constexpr std::array<int, aq_class_count - 1> aq_class_bounds = {4, 12, 32, 80, 200, 500, 1250};

// At strength 4 the step doubles over four classes.
constexpr float octaves_per_class_and_strength = 1.0f / 16;

// The code of each class, around the code of a macroblock of the picture's mean class.
std::array<uint8_t, aq_class_count> codes_by_class(int code, int strength, float mean_class) {
    std::array<uint8_t, aq_class_count> codes;
    for (int aq_class = 0; aq_class < aq_class_count; ++aq_class) {
        // At strength 4 and a mean class of 3, class 7 gets a factor of 2 and class 1 about 0.71.
        // Strength 0 gives every class a factor of 1.
        const float octaves = octaves_per_class_and_strength * strength * (aq_class - mean_class);
        codes[aq_class] = nint(scaled_quantiser(code, std::exp2(octaves)));
    }
    return codes;
}

}  // namespace

void classify_activity(const PictureRecord& source, std::span<MacroblockRecord> macroblocks) {
    for (size_t i = 0; i < macroblocks.size(); ++i) {
        const int variance = source.macroblocks[i].mb_activity / 256;
        // A variance equal to a bound belongs to the class above it: 11 gives class 1, 12 gives
        // class 2.
        macroblocks[i].aq_class = std::ranges::upper_bound(aq_class_bounds, variance) - aq_class_bounds.begin();
    }
}

std::vector<uint8_t> assign_mb_quant(const EncSettings& settings, const PassFlags& pass, const PictureJob& job,
                                     float quantiser) {
    const Geometry& geometry = settings.geometry;
    std::vector<uint8_t> codes(geometry.mb_count, nint(quantiser));
    if (pass.uniform_mb_quant_flag) return codes;

    std::vector<int> rows(geometry.mb_height);
    std::iota(rows.begin(), rows.end(), 0);
    // Busiest rows come first, to take the coarser codes; rows of equal activity stay in picture
    // order.
    std::ranges::stable_sort(rows, std::greater(),
                             [&](int row) { return job.source->picture_record.row_activity[row]; });

    const std::vector<MacroblockRecord>& macroblocks = job.context->macroblocks;
    // A quantiser of 10.25 over 36 rows gives code 10, with 9 rows based on code 11. A whole
    // number leaves no coarser rows.
    const int finer = truncated(quantiser), coarser_rows = nint((quantiser - finer) * geometry.mb_height);
    int class_sum = 0;
    for (const MacroblockRecord& macroblock : macroblocks) class_sum += macroblock.aq_class;
    const float mean_class = static_cast<float>(class_sum) / geometry.mb_count;
    const auto finer_codes = codes_by_class(finer, settings.aq_strength, mean_class);
    const auto coarser_codes =
        codes_by_class(std::min(finer + 1, max_quantiser_code), settings.aq_strength, mean_class);

    for (int rank = 0; rank < geometry.mb_height; ++rank) {
        const auto& row_codes = rank < coarser_rows ? coarser_codes : finer_codes;
        const int first = rows[rank] * geometry.mb_width;
        for (int i = first; i < first + geometry.mb_width; ++i) codes[i] = row_codes[macroblocks[i].aq_class];
    }
    return codes;
}

}  // namespace movra
