#include "encoder/coding/picture_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "encoder/coding/intra_vlc_choice.h"
#include "encoder/coding/mb_quant.h"
#include "encoder/input/analysis.h"
#include "tests/encoder/fixtures.h"

namespace movra {
namespace {

// An I and a P picture of noise.
class PictureCoder : public testing::Test {
protected:
    PictureCoder() {
        std::mt19937 random;
        for (RingSlot& source : sources) source.planes = noise_picture(settings.geometry, random);
    }

    PictureJob code(PictureType type, float quantiser, int size_limit = no_size_limit, PassFlags pass = {},
                    bool referenced = true) {
        const int index = type == PictureType::p;
        // As the intake would have: the first pass decides from the analysis.
        if (analysed) analyse_picture(sources[index], sources[0].planes, settings);
        PictureJob job = {.source = &sources[index],
                          .context = &contexts[index],
                          .forward = &contexts[0],
                          .type = type,
                          .referenced = referenced,
                          .size_limit = size_limit,
                          .quantiser_x1000 = static_cast<int>(1000 * quantiser)};
        code_picture({settings, pass, workers, Quantisers(settings.base_matrices, settings.encoder_profile)}, job);
        return job;
    }

    static EncSettings tall_pictures() {
        EncSettings settings;
        settings.geometry = {64, 128, ChromaFormat::yuv420};
        return settings;
    }

    EncSettings settings = tall_pictures();
    bool analysed = true;
    Workers workers{0};
    std::vector<RingSlot> sources{2, RingSlot(settings.geometry)};
    std::vector<ThreadContext> contexts{2, ThreadContext(settings.geometry)};
};

TEST_F(PictureCoder, SizeFallsWithEveryFractionOfTheQuantiser) {
    int previous = no_size_limit;
    for (float quantiser = 3; quantiser <= max_quantiser; quantiser += 0.25f) {
        const int bytes = code(PictureType::i, quantiser).context->picture_bytes();
        ASSERT_LT(bytes, previous) << quantiser;
        previous = bytes;
    }
}

TEST_F(PictureCoder, AnAnchorThatNothingPredictsFromIsCodedAlikeWithoutItsReconstruction) {
    const auto stream = [](const ThreadContext& context) {
        return std::vector<uint8_t>(context.coded_picture.bytes().begin(), context.coded_picture.bytes().end());
    };
    constexpr PassFlags writing = {.writing_pass_flag = true};
    for (PictureType type : {PictureType::i, PictureType::p}) {
        SCOPED_TRACE(static_cast<int>(type));
        ThreadContext& context = contexts[type == PictureType::p];
        const std::vector<uint8_t> coded = stream(*code(type, 6, no_size_limit, writing).context);
        const Picture reconstructed = context.recon_planes;
        std::fill_n(context.recon_planes.luma(), settings.geometry.luma_size, 7);
        const Picture marked = context.recon_planes;
        EXPECT_EQ(stream(*code(type, 6, no_size_limit, writing, false).context), coded);
        EXPECT_EQ(context.recon_planes, marked);
        EXPECT_NE(reconstructed, marked);
    }
}

// One-pass VBR's samples read their frames without the analysis, whose entries in the slot are then another frame's
// or none. A P picture of the I picture's noise with a little more of its own: its macroblocks hold far more than their
// prediction leaves, and it takes no intra macroblock wherever it knows.
TEST_F(PictureCoder, AFrameReadWithoutTheAnalysisIsCodedAsIfAnalysed) {
    std::mt19937 random;
    sources[1].planes = sources[0].planes;
    uint8_t* luma = sources[1].planes.luma();
    for (int i = 0; i < settings.geometry.luma_size; ++i)
        luma[i] = std::clamp(luma[i] + int(random() % 21) - 10, 0, 255);
    settings.encoder_profile = EncoderProfile::fast;
    code(PictureType::i, 6);
    const int bytes = code(PictureType::p, 6).context->picture_bytes();
    PictureRecord& record = sources[1].picture_record;
    std::fill(record.macroblocks.begin(), record.macroblocks.end(), MbAnalysisEntry{});
    record.analysed = false;
    analysed = false;
    EXPECT_EQ(code(PictureType::p, 6).context->picture_bytes(), bytes);
}

// A pass that writes no stream counts its pictures' bytes, and reconstructs them as it would written: alike in every
// profile's level search, with either intra table, at fine and coarse steps and where a picture sheds coefficients
// to fit; of loud noise, and of faint noise, whose intra macroblocks have too few levels to keep their reconstruction
// from the weighing.
TEST_F(PictureCoder, APassThatOnlyCountsFindsTheBytesThatItWouldWrite) {
    constexpr PassFlags writing = {.writing_pass_flag = true}, counting = {};
    std::mt19937 random;
    for (const int range : {256, 24}) {
        for (RingSlot& source : sources) source.planes = noise_picture(settings.geometry, random, range);
        for (EncoderProfile profile : {EncoderProfile::fast, EncoderProfile::normal, EncoderProfile::best}) {
            settings.encoder_profile = profile;
            for (const bool table_one : {false, true}) {
                settings.intra_vlc_format = table_one;
                for (const auto& [quantiser, limit] :
                     {std::pair{2.0f, no_size_limit}, {9.5f, no_size_limit}, {2.0f, 200}}) {
                    SCOPED_TRACE(testing::Message() << range << " " << static_cast<int>(profile) << " " << table_one
                                                    << " " << quantiser << " " << limit);
                    for (PictureType type : {PictureType::i, PictureType::p}) {
                        const PictureJob written = code(type, quantiser, limit, writing);
                        const int bytes = written.context->picture_bytes();
                        ASSERT_EQ(bytes, std::ssize(written.context->coded_picture.bytes()));
                        const Picture reconstructed = written.context->recon_planes;
                        const PictureJob counted = code(type, quantiser, limit, counting);
                        EXPECT_EQ(counted.context->picture_bytes(), bytes) << static_cast<int>(type);
                        EXPECT_EQ(counted.context->recon_planes, reconstructed) << static_cast<int>(type);
                        EXPECT_EQ(counted.quantiser_x1000, written.quantiser_x1000);
                    }
                }
            }
        }
    }
}

// The sample of a picture's blocks that chooses the intra table takes the one that codes them shorter: table one where
// the blocks keep many levels, table zero, whose end of block is shorter, where they keep few. Over a macroblock of
// noise in every place, whose codes differ only in their coefficients' and whose sample is the whole picture, that is
// the table that codes the picture shorter.
TEST_F(PictureCoder, TheIntraTableIsTheOneThatCodesThePictureShorter) {
    constexpr PassFlags writing = {.writing_pass_flag = true};
    settings.encoder_profile = EncoderProfile::fast;  // which keeps every level, as the sample does
    const Geometry& geometry = settings.geometry;
    std::mt19937 random;
    int table_ones = 0;
    for (const int range : {256, 64, 24}) {
        const Picture noise = noise_picture(geometry, random, range);
        for (int plane = 0; plane < plane_count; ++plane) {
            const int width = geometry.plane_width(plane), size = plane ? 8 : 16;
            for (int i = 0; i < geometry.plane_size(plane); ++i)
                sources[0].planes[plane][i] = noise[plane][i / width % size * width + i % width % size];
        }
        for (const int quantiser : {1, 2, 3, 4, 6, 9, 13, 20}) {
            std::array<int, 2> bytes;
            for (const bool table_one : {false, true}) {
                settings.intra_vlc_format = table_one;
                bytes[table_one] = code(PictureType::i, quantiser, no_size_limit, writing).context->picture_bytes();
            }
            const Quantisers quantisers(settings.base_matrices, settings.encoder_profile);
            const bool prefers_one =
                prefers_intra_table_one(settings, sources[0].planes, quantisers.intra[quantiser], zigzag_scan);
            EXPECT_EQ(prefers_one, bytes[1] < bytes[0])
                << range << ' ' << quantiser << ' ' << bytes[0] << ' ' << bytes[1];
            table_ones += prefers_one;
        }
    }
    EXPECT_GT(table_ones, 0);
    EXPECT_LT(table_ones, 24);
}

// The first of two passes counts every other row of a B picture, for its size alone: the rows between are taken to be
// as large, and in profile fast decided as they would be. A B picture between two anchors of the same noise, each with
// a little of its own, keeps levels in every predicted block.
TEST_F(PictureCoder, TheFirstPassSizesABPictureFromEveryOtherRow) {
    std::mt19937 random(7);
    const auto with_own_noise = [&](RingSlot& slot) {
        slot.planes = sources[0].planes;
        for (int plane = 0; plane < plane_count; ++plane) {
            for (int i = 0; i < settings.geometry.plane_size(plane); ++i)
                slot.planes[plane][i] = std::clamp(slot.planes[plane][i] + int(random() % 13) - 6, 0, 255);
        }
    };
    with_own_noise(sources[1]);
    RingSlot b_source(settings.geometry);
    with_own_noise(b_source);
    analyse_picture(b_source, sources[0].planes, settings);
    settings.encoder_profile = EncoderProfile::fast;
    const PassFlags first_pass = {.side_info_flag = true};
    code(PictureType::i, 4, no_size_limit, first_pass);
    code(PictureType::p, 4, no_size_limit, first_pass);

    const auto code_b = [&](PassFlags pass) {
        ThreadContext context(settings.geometry);
        PictureJob job = {.source = &b_source,
                          .context = &context,
                          .forward = &contexts[0],
                          .backward = &contexts[1],
                          .type = PictureType::b,
                          .referenced = false,
                          .quantiser_x1000 = 4000};
        code_picture({settings, pass, workers, Quantisers(settings.base_matrices, settings.encoder_profile)}, job);
        return std::pair(context.picture_bytes(), context.macroblocks);
    };
    const auto [sampled_bytes, sampled] = code_b(first_pass);
    // A B picture that is reconstructed has every row counted.
    const auto [bytes, whole] = code_b({.side_info_flag = true, .reconstruct_b_pictures = true});
    EXPECT_NEAR(sampled_bytes, bytes, 0.05 * bytes);
    int coded = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sampled[i].intra, whole[i].intra);
        EXPECT_EQ(sampled[i].dct_type, whole[i].dct_type);
        EXPECT_EQ(sampled[i].direction, whole[i].direction);
        EXPECT_EQ(sampled[i].side_fwd_halfpel, whole[i].side_fwd_halfpel);
        EXPECT_EQ(sampled[i].side_bwd_halfpel, whole[i].side_bwd_halfpel);
        coded += whole[i].mb_class == MacroblockClass::coded;
    }
    EXPECT_GT(coded, std::ssize(whole) / 2);

    // Profiles normal and best decide the rows between without their blocks, so only their size stands for the whole
    // picture's.
    for (const EncoderProfile profile : {EncoderProfile::normal, EncoderProfile::best}) {
        SCOPED_TRACE(static_cast<int>(profile));
        settings.encoder_profile = profile;
        const int whole_bytes = code_b({.side_info_flag = true, .reconstruct_b_pictures = true}).first;
        EXPECT_NE(code_b(first_pass).first, whole_bytes);
        EXPECT_NEAR(code_b(first_pass).first, whole_bytes, 0.05 * whole_bytes);
    }

    // One pass counts every row.
    settings.encoder_profile = EncoderProfile::fast;
    settings.rate_mode = RateMode::constant_quantiser;
    EXPECT_EQ(code_b(first_pass).first, code_b({.side_info_flag = true, .reconstruct_b_pictures = true}).first);
}

// An I picture keeps the setup's own quantisers; P and B pictures take those set for their type. Each codes the same
// picture, the anchors coarser, so that P and B pictures are predicted and their non-intra blocks tell the quantisers
// apart.
TEST_F(PictureCoder, PicturesTakeTheQuantisersSetForTheirType) {
    settings.encoder_profile = EncoderProfile::normal;
    const Quantisers walking(settings.base_matrices, LevelSearch::greedy);
    const Quantisers dead_zone(settings.base_matrices, LevelSearch::none);
    const Quantisers walkless = walkless_b_quantisers(settings.base_matrices);
    ThreadContext b_context(settings.geometry);
    const auto bytes = [&](PictureType type, const CodingSetup& setup) {
        PictureJob job = {.source = &sources[0],
                          .context = type == PictureType::b ? &b_context : &contexts[type == PictureType::p],
                          .forward = type == PictureType::i ? nullptr : &contexts[0],
                          .backward = type == PictureType::b ? &contexts[1] : nullptr,
                          .type = type,
                          .quantiser_x1000 = type == PictureType::b ? 4000 : 16000};
        code_picture(setup, job);
        return job.context->picture_bytes();
    };
    for (PictureType type : {PictureType::i, PictureType::p, PictureType::b}) {
        SCOPED_TRACE(static_cast<int>(type));
        const int walked = bytes(type, {settings, {}, workers, walking});
        const int own_type = bytes(type, {settings, {}, workers, type == PictureType::b ? walkless : dead_zone});
        const int other_type = bytes(type, {settings, {}, workers, type == PictureType::b ? dead_zone : walkless});
        EXPECT_NE(own_type, walked);
        if (type != PictureType::i) {
            EXPECT_NE(own_type, other_type);
        }
        EXPECT_EQ(bytes(type, {settings, {}, workers, walking, dead_zone, walkless}),
                  type == PictureType::i ? walked : own_type);
    }
}

TEST_F(PictureCoder, MacroblocksOfNoiseKeepTheLimitOnTheirBits) {
    for (PictureType type : {PictureType::i, PictureType::p}) {
        const int bits = code(type, min_quantiser).context->picture_bits() / settings.geometry.mb_count;
        EXPECT_LE(bits, 4608);
        EXPECT_GT(bits, 3000);
    }
}

TEST_F(PictureCoder, APictureOverItsLimitGetsCoarserAndThenShedsCoefficients) {
    for (PictureType type : {PictureType::i, PictureType::p}) {
        const int coarsest = code(type, max_quantiser).context->picture_bytes();
        for (int limit : {3 * coarsest, coarsest * 3 / 4, 200}) {
            const PictureJob job = code(type, 2, limit);
            EXPECT_LE(job.context->picture_bytes(), limit);
            EXPECT_GT(job.context->picture_bytes(), limit / 3);
            EXPECT_GT(job.quantiser_x1000, 2000);
            EXPECT_EQ(job.quantiser_x1000 == 31'000, limit < coarsest);
        }
        EXPECT_EQ(code(type, 2, 0).result, StatusCode::success);
        code(PictureType::i, 2);
    }
}

TEST_F(PictureCoder, TheWidestStepsMakeIntraMacroblocksTooDear) {
    settings.base_matrices.nonintra_matrix.fill(max_matrix_entry);
    for (EncoderProfile profile : {EncoderProfile::fast, EncoderProfile::normal, EncoderProfile::best}) {
        settings.encoder_profile = profile;
        code(PictureType::i, 2);
        EXPECT_LT(code(PictureType::p, max_quantiser).context->picture_bytes(), 200);
    }
}

// A still picture under grain that changes from picture to picture: the first pass's vectors follow the grain, and its
// fine steps keep what they win.
TEST_F(PictureCoder, TheSecondPassKeepsTheFirstsDecisionsUnlessItCodesFarCoarser) {
    std::mt19937 random;
    for (RingSlot& source : sources) {
        for (int plane = 0; plane < plane_count; ++plane) {
            const int width = settings.geometry.plane_width(plane);
            for (int i = 0; i < settings.geometry.plane_size(plane); ++i)
                source.planes[plane][i] = 40 + 2 * (i % width) + i / width + random() % 48;
        }
    }
    constexpr PassFlags first_pass = {.side_info_flag = true}, second_pass = {.current_pass = 2};
    constexpr float coarse_quantiser = 16;
    for (EncoderProfile profile : {EncoderProfile::fast, EncoderProfile::normal, EncoderProfile::best}) {
        SCOPED_TRACE(static_cast<int>(profile));
        settings.encoder_profile = profile;
        code(PictureType::i, 2);
        const int coarse = code(PictureType::p, coarse_quantiser).context->picture_bytes();
        const int fine = code(PictureType::p, settings.cq_value, no_size_limit, first_pass).context->picture_bytes();
        if (profile != EncoderProfile::best) {  // which refines its vectors again
            EXPECT_EQ(code(PictureType::p, settings.cq_value, no_size_limit, second_pass).context->picture_bytes(),
                      fine);
        }
        // Kept, the first pass's decisions cost profiles normal and best 6 and 8 % more here.
        EXPECT_LE(code(PictureType::p, coarse_quantiser, no_size_limit, second_pass).context->picture_bytes(),
                  coarse * 101 / 100);
    }
}

// The same grain in a B picture between its anchors. Searched again by the error alone, its vectors follow the grain;
// the first pass's estimate had taken the motion of the macroblock before wherever that was cheaper to say.
TEST_F(PictureCoder, FarCoarserTheSecondPassCodesABPictureNoLargerThanACodingAtItsStep) {
    std::mt19937 random;
    std::vector<RingSlot> grain(3, RingSlot(settings.geometry));
    for (RingSlot& source : grain) {
        for (int plane = 0; plane < plane_count; ++plane) {
            const int width = settings.geometry.plane_width(plane);
            for (int i = 0; i < settings.geometry.plane_size(plane); ++i)
                source.planes[plane][i] = 40 + 2 * (i % width) + i / width + random() % 48;
        }
    }
    ThreadContext b_context(settings.geometry);
    const auto bytes = [&](PictureType type, float quantiser, PassFlags pass) {
        const int anchor = type == PictureType::p;
        PictureJob job = {.source = &grain[type == PictureType::b ? 2 : anchor],
                          .context = type == PictureType::b ? &b_context : &contexts[anchor],
                          .forward = type == PictureType::i ? nullptr : &contexts[0],
                          .backward = type == PictureType::b ? &contexts[1] : nullptr,
                          .type = type,
                          .quantiser_x1000 = static_cast<int>(1000 * quantiser)};
        code_picture({settings, pass, workers, Quantisers(settings.base_matrices, settings.encoder_profile)}, job);
        return job.context->picture_bytes();
    };
    constexpr PassFlags first_pass = {.side_info_flag = true}, second_pass = {.current_pass = 2};
    constexpr float coarse_quantiser = 16;
    for (EncoderProfile profile : {EncoderProfile::fast, EncoderProfile::normal, EncoderProfile::best}) {
        SCOPED_TRACE(static_cast<int>(profile));
        settings.encoder_profile = profile;
        bytes(PictureType::i, coarse_quantiser, {});
        bytes(PictureType::p, coarse_quantiser, {});
        const int coarse = bytes(PictureType::b, coarse_quantiser, {});
        bytes(PictureType::b, settings.cq_value, first_pass);
        EXPECT_LE(bytes(PictureType::b, coarse_quantiser, second_pass), coarse * 101 / 100);
    }
}

// The P picture repeats the I picture, but the first pass is made to have coded it all intra: a decision that holds
// in the second pass only where that pass keeps the first's decisions.
TEST_F(PictureCoder, ProfileNormalDecidesAgainAtHalfTheFirstPasssStepOrFiner) {
    sources[1].planes = sources[0].planes;
    constexpr PassFlags first_pass = {.side_info_flag = true}, second_pass = {.current_pass = 2};
    for (EncoderProfile profile : {EncoderProfile::fast, EncoderProfile::normal, EncoderProfile::best}) {
        settings.encoder_profile = profile;
        for (const float quantiser : {settings.cq_value / 2, settings.cq_value * 0.6f, settings.cq_value}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(profile) << " at " << quantiser);
            code(PictureType::i, quantiser);
            const int predicted = code(PictureType::p, quantiser).context->picture_bytes();
            code(PictureType::p, settings.cq_value, no_size_limit, first_pass);
            for (MacroblockRecord& record : contexts[1].macroblocks) record.intra = true;
            const int second = code(PictureType::p, quantiser, no_size_limit, second_pass).context->picture_bytes();
            const bool decided_again = profile == EncoderProfile::normal && quantiser <= settings.cq_value / 2;
            EXPECT_EQ(second < 2 * predicted, decided_again) << second << " bytes against " << predicted;
        }
    }
}

// The P picture pans the I picture, and the first pass is made to have coded it all intra, recorded as the pass
// database records such macroblocks: without vectors. Where its step is far coarser than the first pass's, profile
// fast's second pass decides their kind again, searches the vectors that they lack and predicts them.
TEST_F(PictureCoder, FarCoarserProfileFastsSecondPassPredictsWhatTheFirstCodedIntra) {
    settings.encoder_profile = EncoderProfile::fast;
    std::mt19937 random;
    for (int plane = 0; plane < plane_count; ++plane) {
        const int width = settings.geometry.plane_width(plane), height = settings.geometry.plane_size(plane) / width;
        const int shift = plane == 0 ? 2 : 1;  // down by this, and right by twice this
        // Waves that lead the search to the pan, under grain that moves with them and costs intra blocks dear.
        std::vector<uint8_t> scene(width * height);
        for (int i = 0; i < width * height; ++i) {
            scene[i] = static_cast<uint8_t>(128 + 50 * std::sin(i % width / 3.0 / shift) + random() % 64 - 32);
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                sources[0].planes[plane][y * width + x] = scene[y * width + x];
                sources[1].planes[plane][y * width + x] =
                    scene[std::max(y - shift, 0) * width + std::max(x - 2 * shift, 0)];
            }
        }
    }
    constexpr PassFlags first_pass = {.side_info_flag = true}, second_pass = {.current_pass = 2};
    for (const float ratio : {1.0f, 1.25f, 1.5f, 3.0f}) {
        const float quantiser = ratio * settings.cq_value;
        SCOPED_TRACE(quantiser);
        code(PictureType::i, quantiser);
        const int predicted = code(PictureType::p, quantiser).context->picture_bytes();
        code(PictureType::p, settings.cq_value, no_size_limit, first_pass);
        for (MacroblockRecord& record : contexts[1].macroblocks) {
            record.intra = true;
            record.direction = {};
            record.side_fwd_halfpel = {};
        }
        const int second = code(PictureType::p, quantiser, no_size_limit, second_pass).context->picture_bytes();
        EXPECT_EQ(second < 5 * predicted / 4, ratio >= 1.5f) << second << " bytes against " << predicted;
    }
}

// A flat P picture after an anchor of noise, at the coarsest step. Little of the noise is coded, so that predicted, the
// picture keeps most of it as its error; intra it keeps none. Up to about 48 levels of noise the prediction leaves less
// than an intra macroblock's overhead at this step, and the estimate alone would code none intra. The first of two
// passes keeps to the estimate.
TEST_F(PictureCoder, AtACoarseStepProfileFastCodesBothKindsWhereItsEstimateCannotTell) {
    settings.encoder_profile = EncoderProfile::fast;
    std::mt19937 random;
    constexpr struct {
        int noise;
        RateMode mode;
        bool some_intra;
    } cases[] = {{0, RateMode::constant_quantiser, false},
                 {20, RateMode::constant_quantiser, false},
                 {35, RateMode::constant_quantiser, true},
                 {45, RateMode::constant_quantiser, true},
                 {45, RateMode::two_pass_vbr, false}};
    for (const auto& [noise, mode, some_intra] : cases) {
        SCOPED_TRACE(testing::Message() << noise << " " << static_cast<int>(mode));
        settings.rate_mode = mode;
        for (RingSlot& source : sources) {
            for (int plane = 0; plane < plane_count; ++plane)
                std::fill_n(source.planes[plane], settings.geometry.plane_size(plane), 128);
        }
        for (int i = 0; i < settings.geometry.luma_size; ++i)
            sources[0].planes.luma()[i] = static_cast<uint8_t>(128 - noise + random() % (2 * noise + 1));
        code(PictureType::i, 2);
        const auto& macroblocks =
            code(PictureType::p, max_quantiser, no_size_limit, {.side_info_flag = true}).context->macroblocks;
        const auto intra = std::ranges::count(macroblocks, true, &MacroblockRecord::intra);
        EXPECT_EQ(intra > 0, some_intra);
        EXPECT_LT(intra, std::ssize(macroblocks));
    }
}

TEST_F(PictureCoder, BusyRowsAndMacroblocksBearTheCoarserCodes) {
    PictureRecord& record = sources[0].picture_record;
    const PictureJob job = {.source = &sources[0], .context = &contexts[0]};
    record.row_activity = {1, 9, 1, 1, 8, 1, 1, 1};
    std::vector<uint8_t> codes = assign_mb_quant(settings, {}, job, 6.25f);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(codes[i], i / 4 == 1 || i / 4 == 4 ? 7 : 6);
    EXPECT_EQ(assign_mb_quant(settings, {.uniform_mb_quant_flag = true}, job, 6.5f), std::vector<uint8_t>(32, 7));

    for (MbAnalysisEntry& macroblock : record.macroblocks) macroblock.mb_activity = 256 * 100;
    record.macroblocks[0].mb_activity = 0;
    record.macroblocks[1].mb_activity = 256 * 5000;
    classify_activity(record, contexts[0].macroblocks);
    settings.aq_strength = 4;
    codes = assign_mb_quant(settings, {}, job, 8);
    EXPECT_EQ(std::vector(codes.begin(), codes.begin() + 3), (std::vector<uint8_t>{4, 11, 8}));
}

}  // namespace
}  // namespace movra
