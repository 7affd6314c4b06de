// What one-pass VBR learns from samples of the source: its base quantiser, how to spread its bytes, and where its
// texture falls into the dead zone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "encoder/base/settings.h"

namespace movra {

// A sample is three frames that stand for a GOP: an I picture at its offset, and these two behind it.
inline constexpr int sample_b_distance = 1;
inline constexpr int sample_p_distance = 3;

// Stage 1 codes every sample at each of these.
inline constexpr std::array<float, 3> sweep_quantisers = {10, 5, 2};

struct SampleFactors {
    float p_factor;
    float b_factor;
};

SampleFactors sample_factors(int quant_ratio_mode);

// The share of the frames that stage 1 samples. Stage 2 takes twice as many.
float sampling_percentage(int frames_to_encode);

// The offsets of the samples from the first frame, evenly spread. Needs at least 15 frames.
std::vector<int> vbr1_sample_positions(float percent, int frames_to_encode);

// The bytes of a GOP of `length` pictures like those of a sample.
int estimated_gop_bytes(int i_bytes, int p_bytes, int b_bytes, int length);

struct SampleBytes {
    int i, p, b;
};

// How the bits of the GOPs that a sample stands for fall with the step.
struct SampleCurve {
    float exponent;                    // of the step, between the two coarsest sweep quantisers; 1 where unknown
    std::array<float, 3> type_shares;  // of a GOP's bits by picture type (I, P, B) with every picture at one step
};

// From the sample's bytes at each sweep quantiser, coded in the sample factors of `quant_ratio_mode`.
SampleCurve sample_curve(const std::array<SampleBytes, 3>& sweep, int quant_ratio_mode, int gop_length);

// Of the samples at `positions`, the one nearest to the frame.
int nearest_sample(std::span<const int> positions, int frame);

using Matrix3 = std::array<std::array<double, 3>, 3>;

// Nothing for a singular matrix.
std::optional<Matrix3> invert_matrix(const Matrix3& matrix);

// The quantiser that gives the average bitrate, not limited to 1..31. `sweep_bytes` are the sums of the samples'
// estimated GOP sizes at the sweep quantisers. Throws a Failure when the model can't be solved.
float vbr1_base_quantiser(const EncSettings& settings, const std::array<int64_t, 3>& sweep_bytes, int sample_count);

// The vbr1_plan: for every frame of the range, the bytes of the stream up to and including it. `sample_sizes` are the
// estimated GOP sizes, at the base quantiser, of the samples at `positions`.
std::vector<int64_t> vbr1_fit_model(const EncSettings& settings, std::span<const int> positions,
                                    std::span<const int> sample_sizes);

}  // namespace movra
