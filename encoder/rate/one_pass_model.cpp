/*
 * Turns the sizes of short samples, coded at three sweep quantisers, into a base quantiser for a
 * target bitrate. Sample positions are spread over the range, the coded sizes are extrapolated to
 * whole GOPs and then to a rate for each sweep, and a curve through the three rates is read at the
 * target. Where no usable curve exists, the sweep quantiser with the nearest rate is taken.
 * Separately, the first two sweeps of one sample give its own exponent and the shares of its
 * picture types, and a frame can be matched to its nearest sample.
 */
#include "encoder/rate/one_pass_model.h"

#include <numeric>

#include "encoder/base/numbers.h"
#include "encoder/base/quantiser_scale.h"
#include "encoder/base/status.h"
#include "encoder/rate/picture_quants.h"

namespace movra {
namespace {

using Vector3 = std::array<double, 3>;

// In Mbit/s, for the whole range at each sweep quantiser.
Vector3 sweep_rates(const EncSettings& settings, const std::array<int64_t, 3>& sweep_bytes, int sample_count) {
    // Each sample stands for an equal part of the range's GOPs. With 12,000 frames, GOPs of 15 and
    // 40 samples, that is 20 GOPs a sample: 12,000,000 sweep bytes become 240,000,000, or 4 Mbit/s
    // at 25 frames a second.
    const int frames = settings.frames_to_encode();
    const float gops_per_sample = static_cast<float>(frames) / (settings.max_gop_length() * sample_count);
    Vector3 rates;
    std::ranges::transform(sweep_bytes, rates.begin(), [&](int64_t bytes) {
        return truncated<int64_t>(bytes * gops_per_sample) * 8 * settings.frame_rate / frames / 1e6;
    });
    return rates;
}

// The model is 1 / Q = c0 + c1 r + c2 r^2, solved by its normal equations.
double modelled_quantiser(const Vector3& rates, double target_rate) {
    // Three unknowns and three sweeps: with distinct rates the fit passes through all three
    // points, apart from rounding.
    Matrix3 normal_matrix{};
    Vector3 right_side{};
    for (int sweep = 0; sweep < 3; ++sweep) {
        const Vector3 powers = {1, rates[sweep], rates[sweep] * rates[sweep]};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) normal_matrix[row][column] += powers[row] * powers[column];
            right_side[row] += powers[row] * (1.0 / sweep_quantisers[sweep]);
        }
    }
    const std::optional<Matrix3> inverse = invert_matrix(normal_matrix);
    if (!inverse) throw Failure{StatusCode::singular_rate_model};

    const auto coefficient = [&](int power) {
        return std::inner_product(right_side.begin(), right_side.end(), (*inverse)[power].begin(), 0.0);
    };
    // The polynomial gives 1 / Q and can reach zero or go below it away from the sweeps, so the
    // caller has to check the result.
    return 1 / (coefficient(0) + coefficient(1) * target_rate + coefficient(2) * (target_rate * target_rate));
}

// Of two with the same rate, the finer one when the target has room for it.
float nearest_sweep_quantiser(const Vector3& rates, double target_rate) {
    const auto distance = [&](int sweep) { return std::abs(rates[sweep] - target_rate); };
    int nearest = 0;
    for (int sweep = 1; sweep < 3; ++sweep) {
        // Where all rates are equal, a target at or above them moves on to the last sweep and one
        // below them stays at the first. Where two lie equally far on either side, the lower rate
        // wins in either order.
        const bool as_near = distance(sweep) == distance(nearest);
        if (distance(sweep) < distance(nearest) || (as_near && rates[sweep] <= target_rate)) nearest = sweep;
    }
    return sweep_quantisers[nearest];
}

}  // namespace

SampleFactors sample_factors(int quant_ratio_mode) {
    constexpr SampleFactors by_mode[] = {{0.8f, 1}, {0.85f, 1.1f}, {0.9f, 1.3f}, {1, 1.4f}, {1, 1.4f}, {1, 1.4f}};
    // The P factor comes first, then the B factor, both relative to the base quantiser. Modes
    // count from 1.
    return by_mode[quant_ratio_mode - 1];
}

float sampling_percentage(int frames_to_encode) {
    constexpr struct {
        int above_frames;
        float percent;
    } bands[] = {{200'000, 0.5f}, {50'000, 0.6f}, {20'000, 0.7f}, {12'000, 0.8f}, {6000, 1},
                 {3000, 1.5f},    {1000, 2},      {500, 3},       {200, 4}};
    // The bands have to stay in descending order, as the first match wins: 30,000 frames take 0.7
    // %.
    for (const auto& band : bands) {
        if (frames_to_encode > band.above_frames) return band.percent;
    }
    return 5;
}

std::vector<int> vbr1_sample_positions(float percent, int frames_to_encode) {
    constexpr int frames_per_sample = 3, fewest_samples = 3, first_offset = 2;
    const int last_offset = frames_to_encode - 2 - sample_p_distance;
    // At least three samples, which also keeps the divisor of the spacing above zero. 30,000
    // frames at 0.7 % are 210 sampled frames, so 70 samples.
    const int count = std::max(nint(percent / 100 * frames_to_encode) / frames_per_sample, fewest_samples);
    // Rounded down, so that the last sample doesn't pass last_offset.
    const int spacing = (last_offset - first_offset) / (count - 1);

    std::vector<int> positions;
    for (int sample = 0; sample < count; ++sample) positions.push_back(first_offset + sample * spacing);
    return positions;
}

int estimated_gop_bytes(int i_bytes, int p_bytes, int b_bytes, int length) {
    const int p_count = (length - 1) / sample_p_distance, b_count = length - 1 - p_count;
    return i_bytes + p_count * p_bytes + b_count * b_bytes;
}

SampleCurve sample_curve(const std::array<SampleBytes, 3>& sweep, int quant_ratio_mode, int gop_length) {
    // A sample that keeps its size whatever the step, a still or a black one, has a curve that stays almost flat.
    constexpr float flattest_exponent = 0.1f, steepest_exponent = 8;
    constexpr int coarse = 0, fine = 1;
    const auto gop_bytes = [&](const SampleBytes& bytes) {
        return static_cast<float>(estimated_gop_bytes(bytes.i, bytes.p, bytes.b, gop_length));
    };
    const float fine_bytes = gop_bytes(sweep[fine]), coarse_bytes = gop_bytes(sweep[coarse]);
    // Without bytes in both sweeps there is no slope to measure, and the logarithm and the shares
    // would divide by zero; an exponent of 1 and equal shares stand in.
    if (fine_bytes <= 0 || coarse_bytes <= 0) return {1, {1.f / 3, 1.f / 3, 1.f / 3}};
    const float octaves =
        std::log2(quantiser_scale(sweep_quantisers[coarse]) / quantiser_scale(sweep_quantisers[fine]));
    // Four times the bytes at a step one octave finer gives an exponent of 2. A sample that grows
    // with the step would come out negative, and is held at the flattest.
    const float exponent =
        std::clamp(std::log2(fine_bytes / coarse_bytes) / octaves, flattest_exponent, steepest_exponent);

    // The sample's P and B pictures were coded coarser than its I picture; at the I picture's step they cost more.
    const float base = sweep_quantisers[fine];
    const auto [p_factor, b_factor] = sample_factors(quant_ratio_mode);
    const PictureQuants quants = constant_quants(base, p_factor, b_factor);
    // The same counts as in estimated_gop_bytes; the two have to agree, or the shares and the
    // exponent would describe different GOPs.
    const int p_count = (gop_length - 1) / sample_p_distance, b_count = gop_length - 1 - p_count;
    const auto at_base = [&](float bytes, PictureType type) {
        // At an exponent of 2, pictures coded at 1.4 times the base's step count 1.96 times their
        // bytes.
        return bytes * std::pow(quantiser_scale(quants[type]) / quantiser_scale(base), exponent);
    };
    std::array<float, 3> shares = {at_base(sweep[fine].i, PictureType::i),
                                   at_base(p_count * static_cast<float>(sweep[fine].p), PictureType::p),
                                   at_base(b_count * static_cast<float>(sweep[fine].b), PictureType::b)};
    const float total = shares[0] + shares[1] + shares[2];
    for (float& share : shares) share /= total;
    return {exponent, shares};
}

int nearest_sample(std::span<const int> positions, int frame) {
    const auto after = std::ranges::lower_bound(positions, frame);
    if (after == positions.begin()) return 0;
    // The positions have to ascend. A frame midway goes to the earlier sample, and one behind the
    // last position to the last: with samples at 2 and 10, frame 6 gives index 0 and frame 7 index
    // 1.
    if (after == positions.end() || frame - *(after - 1) <= *after - frame)
        return static_cast<int>(after - positions.begin()) - 1;
    return static_cast<int>(after - positions.begin());
}

// Gauss-Jordan elimination of the matrix beside the identity.
std::optional<Matrix3> invert_matrix(const Matrix3& matrix) {
    Matrix3 left = matrix, right = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const auto add_row = [&](int to, int from, double factor) {
        // Every row operation is applied to both halves, so that the right one becomes the inverse
        // as the left is reduced to its diagonal.
        for (Matrix3* half : {&left, &right}) {
            for (int column = 0; column < 3; ++column) (*half)[to][column] += factor * (*half)[from][column];
        }
    };
    for (int pivot = 0; pivot < 3; ++pivot) {
        // A zero pivot is filled by adding the row below, which leaves the solution unchanged
        // because both halves take part.
        if (left[pivot][pivot] == 0 && pivot + 1 < 3) add_row(pivot, pivot + 1, 1);
        if (left[pivot][pivot] == 0) return std::nullopt;
        for (int row = 0; row < 3; ++row) {
            if (row != pivot) add_row(row, pivot, -left[row][pivot] / left[pivot][pivot]);
        }
    }
    for (int row = 0; row < 3; ++row) {
        for (double& entry : right[row]) entry /= left[row][row];
    }
    return right;
}

float vbr1_base_quantiser(const EncSettings& settings, const std::array<int64_t, 3>& sweep_bytes, int sample_count) {
    const Vector3 rates = sweep_rates(settings, sweep_bytes, sample_count);
    const double target_rate = settings.bitrate / 1e6;

    // No curve leads through two quantisers at one rate, as a black source gives them.
    if (rates[0] != rates[1] && rates[1] != rates[2] && rates[0] != rates[2]) {
        const float quantiser = static_cast<float>(modelled_quantiser(rates, target_rate));
        // A curve that is zero or negative at the target gives no quantiser, and the nearest sweep
        // is used instead.
        if (std::isfinite(quantiser) && quantiser > 0) return quantiser;
    }
    return nearest_sweep_quantiser(rates, target_rate);
}

}  // namespace movra
