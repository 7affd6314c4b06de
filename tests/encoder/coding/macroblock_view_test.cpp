// The measures that guide the coders' decisions, against plain sums.
#include "encoder/coding/macroblock_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "encoder/input/analysis.h"
#include "tests/encoder/fixtures.h"

namespace movra {
namespace {

// From rows that are neither aligned nor a work block's width, each plane ending with the macroblock's last sample, on
// every level and for either height of chroma: a row taken at another's place, a square left out or counted in the
// wrong kind of plane, or a load past a plane, shows.
TEST(Measures, WideningGivesEverySampleOfTheMacroblockAndTheirEnergyOnEveryLevel) {
    std::minstd_rand random(3);
    std::uniform_int_distribution<int> value(0, 255);
    for (const int chroma_height : {8, 16}) {
        constexpr int luma_stride = 37, chroma_stride = 21;
        std::vector<uint8_t> luma(15 * luma_stride + 16 + 5);
        std::vector<uint8_t> cb((chroma_height - 1) * chroma_stride + 8 + 3), cr(cb.size());
        for (auto* plane : {&luma, &cb, &cr})
            for (uint8_t& sample : *plane) sample = static_cast<uint8_t>(value(random));
        luma.back() = 255;
        MacroblockSamples<uint8_t> work;
        SampleView source(work);
        source.origin = {luma.data() + 5, cb.data() + 3, cr.data() + 3};
        source.stride = {luma_stride, chroma_stride, chroma_stride};

        MacroblockSamples<int16_t> expected{};
        Energy energy{0, 0};
        for (int i = 0; i < 256; ++i) {
            const int sample = expected.samples[i] = source.origin[0][i / 16 * luma_stride + i % 16];
            energy.luma += sample * sample;
        }
        for (const int plane : {1, 2}) {
            for (int i = 0; i < 8 * chroma_height; ++i) {
                const int sample = expected.samples[expected.plane_offset[plane] + i] =
                    source.origin[plane][i / 8 * chroma_stride + i % 8];
                energy.chroma += sample * sample;
            }
        }
        for (const SimdLevel level : supported_levels()) {
            SCOPED_TRACE(testing::Message() << chroma_height << " at level " << static_cast<int>(level));
            MacroblockSamples<int16_t> widened{};
            const Energy widened_energy = widen_macroblock(source, chroma_height, widened, level);
            EXPECT_TRUE(std::ranges::equal(widened.samples, expected.samples));
            EXPECT_EQ(widened_energy.luma, energy.luma);
            EXPECT_EQ(widened_energy.chroma, energy.chroma);
        }
    }
}

// Noise, with a macroblock all white and one all black: a mean rounded as the analysis rounds it, or a square of the
// white one's sum in 32 bits, shows.
TEST(Measures, LumaActivityFollowsFromTheAnalysisSums) {
    EncSettings settings;
    settings.geometry = {64, 48, ChromaFormat::yuv420};
    const Geometry& geometry = settings.geometry;
    std::mt19937 random(5);
    RingSlot slot(geometry);
    slot.planes = noise_picture(geometry, random);
    for (int row = 0; row < 16; ++row) {
        std::memset(slot.planes.luma() + row * geometry.frame_width, 255, 16);
        std::memset(slot.planes.luma() + (row + 16) * geometry.frame_width + 16, 0, 16);
    }
    analyse_picture(slot, slot.planes, settings);
    for (int index = 0; index < geometry.mb_count; ++index) {
        EXPECT_EQ(luma_activity(slot.picture_record.macroblocks[index]),
                  luma_activity(SampleView(slot.planes, geometry, geometry.mb_position(index))))
            << index;
    }
}

// A macroblock of a picture whose rows are wider than a work block's, against a work block, in both DCT types: a block
// measured at another's place, or a row step taken from the wrong view, shows in the sums.
TEST(Measures, BlockSadsAndLikenessAreTakenAtEachBlocksPlace) {
    std::minstd_rand random(11);
    std::uniform_int_distribution<int> value(0, 255);
    std::vector<uint8_t> luma(40 * 20), chroma(2 * 24 * 12);
    for (uint8_t& sample : luma) sample = static_cast<uint8_t>(value(random));
    for (uint8_t& sample : chroma) sample = static_cast<uint8_t>(value(random));
    MacroblockSamples<uint8_t> prediction;
    for (uint8_t& sample : prediction.samples) sample = static_cast<uint8_t>(value(random));
    prediction.samples[0] = 255;
    luma[2 * 40 + 3] = 0;
    const SampleView predicted(prediction);
    SampleView source = predicted;
    source.origin = {luma.data() + 2 * 40 + 3, chroma.data() + 24 + 1, chroma.data() + 24 * 12 + 24 + 1};
    source.stride = {40, 24, 24};

    for (const bool dct_type : {false, true}) {
        std::array<int, 6> sads{};
        for (int block = 0; block < 6; ++block) {
            const BlockPlace place(block, dct_type, 6);
            for (int row = 0; row < 8; ++row) {
                for (int x = 0; x < 8; ++x) {
                    sads[block] += std::abs(source.first_row(place)[row * source.row_step(place) + x] -
                                            predicted.first_row(place)[row * predicted.row_step(place) + x]);
                }
            }
            EXPECT_EQ(block_sad(source, predicted, place), sads[block]) << dct_type << " " << block;
        }
        EXPECT_EQ(luma_block_sads(source, predicted, dct_type),
                  (std::array<int, 4>{sads[0], sads[1], sads[2], sads[3]}))
            << dct_type;
    }

    // One sample changed in the next to last row of luma block 2 in frame order, which is block 0 in field order.
    MacroblockSamples<uint8_t> changed = prediction;
    changed.samples[14 * 16 + 7] ^= 1;
    for (const bool dct_type : {false, true}) {
        for (int block = 0; block < 6; ++block) {
            const bool differs = block == (dct_type ? 0 : 2);
            EXPECT_EQ(same_block(SampleView(changed), predicted, {block, dct_type, 6}), !differs)
                << dct_type << " " << block;
        }
    }
}

}  // namespace
}  // namespace movra
