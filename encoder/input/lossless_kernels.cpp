/*
 * Converts planes between bytes and 16-bit words and takes or undoes their differences, a whole
 * register at a time. Each kernel is a template over the register type, and `lossless_kernels`
 * hands out the set for a SIMD level.
 */
#include "encoder/input/lossless_kernels.h"

#include "encoder/base/simd.h"

namespace movra {
namespace {

template <class Vec>
constexpr int lanes = Vec::bytes / 2;

// With a first row of 10, 12, 11, 13, 15, the first four are kept as they are and the fifth
// becomes 15 - 10 = 5.
int first_row_prediction(const int16_t* samples, int x) {
    constexpr int distance = 4;
    return x < distance ? 0 : samples[x - distance];
}

template <class Vec>
void widen_bytes(const uint8_t* bytes, int16_t* words, int count) {
    for (int at = 0; at < count; at += Vec::bytes) {
        const auto samples = Vec::load_aligned(bytes + at);
        // Interleaving with zero bytes gives words of 0..255, so one register of bytes fills two
        // of words.
        Vec::store_aligned(words + at, Vec::interleave_low8(samples, Vec::zero()));
        Vec::store_aligned(words + at + lanes<Vec>, Vec::interleave_high8(samples, Vec::zero()));
    }
    Vec::finish();
}

template <class Vec>
void narrow_words(const int16_t* words, uint8_t* bytes, int count) {
    for (int at = 0; at < count; at += Vec::bytes) {
        const auto low = Vec::load_aligned(words + at), high = Vec::load_aligned(words + at + lanes<Vec>);
        Vec::store_aligned(bytes + at, Vec::pack_unsigned16(low, high));
    }
    Vec::finish();
}

template <class Vec>
void lls_dpcm_forward(const int16_t* samples, int16_t* differences, int width, int height) {
    for (int x = 0; x < width; ++x)
        differences[x] = static_cast<int16_t>(samples[x] - first_row_prediction(samples, x));
    for (int at = width; at < width * height; at += lanes<Vec>) {
        const auto above = Vec::load_aligned(samples + at - width);
        Vec::store_aligned(differences + at, Vec::sub16(Vec::load_aligned(samples + at), above));
    }
    Vec::finish();
}

template <class Vec>
void lls_dpcm_inverse(const int16_t* differences, int16_t* samples, int width, int height) {
    // Runs from left to right, as each prediction reads a sample that this loop has already
    // restored.
    for (int x = 0; x < width; ++x)
        samples[x] = static_cast<int16_t>(differences[x] + first_row_prediction(samples, x));
    // Unlike the forward pass, this reads back its own output. A register must not be wider than a
    // row, or `above` would take in samples that are not restored yet; widths that are multiples
    // of 8 ensure that.
    for (int at = width; at < width * height; at += lanes<Vec>) {
        const auto above = Vec::load_aligned(samples + at - width);
        Vec::store_aligned(samples + at, Vec::add16(Vec::load_aligned(differences + at), above));
    }
    Vec::finish();
}

// In the order of the fields: the two DPCM kernels have the same type, so a swap would still
// compile.
template <class Vec>
constexpr LosslessKernels kernels_of = {widen_bytes<Vec>, narrow_words<Vec>, lls_dpcm_forward<Vec>,
                                        lls_dpcm_inverse<Vec>};

constexpr std::array members = {kernels_of<Mmx>, kernels_of<Sse2>};

}  // namespace

const LosslessKernels& lossless_kernels(SimdLevel level) { return for_level(members, level); }

}  // namespace movra
