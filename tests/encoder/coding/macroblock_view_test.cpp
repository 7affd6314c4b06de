// The measures that guide the coders' decisions, against plain sums.
#include "encoder/coding/macroblock_view.h"

#include <gtest/gtest.h>

#include <random>

namespace movra {
namespace {

// Residuals at both extremes and between, for either height of chroma: a row left out or counted in the wrong kind of
// plane shows in the sums.
TEST(Measures, ResidualEnergyIsTheSumOfSquaresOfLumaAndOfChroma) {
    std::minstd_rand random(7);
    for (const int chroma_height : {8, 16}) {
        MacroblockSamples<int16_t> residual{};
        std::uniform_int_distribution<int> value(-255, 255);
        for (int16_t& sample : residual.samples) sample = static_cast<int16_t>(value(random));
        residual.samples[0] = residual.samples[511] = -255;
        int luma = 0, chroma = 0;
        for (int i = 0; i < 256; ++i) luma += residual.samples[i] * residual.samples[i];
        for (const int plane : {1, 2}) {
            for (int i = 0; i < 8 * chroma_height; ++i) {
                const int sample = residual.samples[residual.plane_offset[plane] + i];
                chroma += sample * sample;
            }
        }
        const Energy energy = residual_energy(ResidualView(residual), chroma_height);
        EXPECT_EQ(energy.luma, luma) << chroma_height;
        EXPECT_EQ(energy.chroma, chroma) << chroma_height;
    }
}

}  // namespace
}  // namespace movra
