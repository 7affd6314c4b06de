// Made-up pictures that go through every code of the tables, decoded by libavcodec.
#include "encoder/coding/slice_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "encoder/coding/headers.h"
#include "encoder/coding/macroblock_view.h"
#include "encoder/motion/vectors.h"
#include "tests/support/mpeg2_decoder.h"

namespace movra {
namespace {

// Invents macroblocks that between them need each entry of the code tables, writes them as an I, a
// P and a B picture, and holds the samples an independent decoder gives against prediction plus
// inverse transform done here. One inventor serves the three pictures of a variant, so its table
// cursors and its record of used codes run on from one to the next, and coverage is checked after
// the last. Samples are compared after decoding, as the anchors are filled from the decoder's
// output. A second test writes the same levels with and without kept codes and compares bytes and
// bit counts.
struct Variant {
    ChromaFormat chroma_format;
    int dc_precision;
    bool intra_vlc_format;
    bool interlaced;
    int f_code;
};

// Hands out the macroblocks' contents, and notes which codes they have needed.
struct Inventor {
    // One coefficient, which is large enough for a wrong level to show in the samples, and after it up to three
    // more: the codes go out in threes, and any of them may be an escape.
    void invent_block(CodedBlock& block, bool intra, int quantiser_code) {
        // At quantiser code 1 a small level from the table might not show in the samples, so a
        // random one of 1 to 300 stands in, and no table row is spent or noted.
        RunLevelCode pair = {pick(63), 1 + pick(300), {}};
        if (quantiser_code > 1) {
            // Intra and other blocks have a cursor each, since a row counts as used once for
            // either kind. The modulo wraps the cursor, so the noted rows cannot outnumber the
            // table.
            const size_t row = next_row[intra]++ % std::size(dct_coefficients);
            pair = dct_coefficients[row];
            used.insert({intra ? "intra coefficient" : "coefficient", row});
        }
        // Three times in four a level near grey: at 8 bits the inner draw is 0 to 6, the range 2
        // to 128, and the offset from -1 to at most 126. Drawing the exponent first makes small
        // and large differences both common. Otherwise it is one of the two ends, 0 or twice grey
        // less 1.
        block.dc_level = pick(4) ? syntax.grey_dc_level() + pick(2 << pick(syntax.dc_precision - 1)) - 1
                                 : pick(2) * (2 * syntax.grey_dc_level() - 1);
        // Gathered in scan order first, because the block's storage is filled downwards from
        // block.first: copying from the last to the first leaves them ascending again.
        CodedBlock::Coefficient coefficients[4];
        // An intra block's index 0 belongs to its DC level, so its run counts from index 1. With a
        // run of at most 62 the index stays within 63.
        int count = 0, index = pair.run + intra;
        coefficients[count++] = {static_cast<int16_t>(index), static_cast<int16_t>(pick(2) ? pair.level : -pair.level)};
        for (int more = pick(4); more > 0 && index < 63; --more) {
            // Steps of 1 to 9 that cannot pass the end: from index 60 the draw is from min(3, 9),
            // which gives 61 to 63. The loop's test for index < 63 keeps pick from being given 0.
            index += 1 + pick(std::min(63 - index, 9));
            const int level = pick(4) ? 1 + pick(3) : 4 + pick(9);
            coefficients[count++] = {static_cast<int16_t>(index), static_cast<int16_t>(pick(2) ? level : -level)};
        }
        while (count > 0) block.storage[--block.first] = coefficients[--count];
    }

    MotionVector invent_vector(Position at) {
        // The span that the f_code can express, in half samples: code 1 gives 32, so -16 to 15,
        // and code 4 gives -128 to 127. The horizontal forward code serves for both components and
        // directions, which holds as long as the test sets them all alike.
        const int range = 16 << syntax.f_codes.forward.horizontal;
        const auto component = [&] { return static_cast<int16_t>(pick(range) - range / 2); };
        const MotionVector vector = {component(), component()};
        // One in eight is zero on purpose, and so is each vector that would reach outside the
        // picture.
        return pick(8) && stays_inside(geometry, at, vector) ? vector : MotionVector{};
    }

    CodedMacroblock invent(const SliceWriter& writer, Position at) {
        // 12 comes twice, and is also what a slice starts with, so that macroblocks which keep the
        // quantiser and ones which change it both turn up.
        CodedMacroblock macroblock = bare_macroblock(syntax, std::array{1, 12, 12, 13}[pick(4)]);
        // Row n has a run of n skipped macroblocks behind its first.
        if (syntax.type != PictureType::i && at.x <= at.y) return macroblock;

        macroblock.intra = syntax.type == PictureType::i || pick(8) == 0;
        macroblock.dct_type = syntax.interlaced && pick(2);
        // Bit 0 is forward and bit 1 backward: a B picture draws 1, 2 or 3, the last being both,
        // while a P picture has forward alone.
        const int directions = macroblock.intra ? 0 : syntax.type == PictureType::p ? 1 : 1 + pick(3);
        macroblock.motion = {{(directions & 1) != 0, (directions & 2) != 0},
                             directions & 1 ? invent_vector(at) : MotionVector{},
                             directions & 2 ? invent_vector(at) : MotionVector{}};
        // The upper six bits step through all 64 patterns in turn, and the two chroma blocks that
        // 4:2:2 adds are random in the low bits: the sixth pattern is 5 << 2 = 20, or 20 to 23
        // with eight blocks.
        if (!macroblock.intra && pick(4))
            macroblock.pattern = (next_pattern++ % 64) << 2 | (syntax.block_count == 8 ? pick(4) : 0);
        // Comes after intra and the pattern are settled, because they decide which blocks are
        // coded.
        for (int block = 0; block < syntax.block_count; ++block) {
            if (macroblock.is_coded(block))
                invent_block(macroblock.blocks[block], macroblock.intra, macroblock.quantiser_code);
        }
        // The shift drops the two bits of 4:2:2, leaving 64 possible entries. Intra macroblocks
        // keep pattern 0 and are noted under it.
        used.insert({"pattern", macroblock.pattern >> 2});
        // A skipped macroblock sends no type. The writer has to be asked before it is given this
        // macroblock, as the answer depends on what went before. The picture type in the upper
        // bits keeps equal values of different tables apart.
        if (!writer.skips(macroblock))
            used.insert({"type", static_cast<int>(syntax.type) << 8 | writer.macroblock_type(macroblock)});
        return macroblock;
    }

    // From 0 to count - 1; count must be above 0, or the remainder divides by zero.
    int pick(int count) { return random() % count; }

    Geometry geometry;
    // Set by write_picture before each picture; the other members carry over.
    PictureSyntax syntax = {};
    // Seeded by default, so each run invents the same pictures and a failure can be repeated.
    std::mt19937 random = std::mt19937();
    size_t next_row[2] = {};
    int next_pattern = 0;
    std::set<std::pair<std::string, int>> used = {};
};

struct MadeUpPicture {
    PictureJob job;
    PictureSyntax syntax;
    // In raster order, so that an index here is the one that mb_position takes.
    std::vector<CodedMacroblock> macroblocks;
};

// A trial counts its motion without blocks first, and then with them, taking the vectors' bits from that count.
void expect_counted_alike(const SliceWriter& writer, const CodedMacroblock& macroblock) {
    // Without blocks, or intra, there is no earlier count of the motion alone to compare with.
    if (macroblock.intra || !macroblock.pattern) return;
    CodedMacroblock motion_only = macroblock;
    motion_only.pattern = 0;
    motion_only.dct_type = false;
    EXPECT_EQ(writer.overhead_bits_with_vectors(macroblock, writer.motion_bits(motion_only).vector_bits),
              writer.overhead_bits(macroblock));
}

void write_picture(BitWriter& stream, const EncSettings& settings, Inventor& inventor, MadeUpPicture& picture) {
    inventor.syntax = picture.syntax;
    put_picture_headers(stream, settings, picture.job, picture.syntax);
    for (int row = 0; row < settings.geometry.mb_height; ++row) {
        BitWriter slice;
        SliceWriter writer(slice, picture.syntax, row, 12);
        for (int column = 0; column < settings.geometry.mb_width; ++column) {
            // The reference holds until the next emplace_back, which may move the vector's
            // elements.
            const CodedMacroblock& macroblock =
                picture.macroblocks.emplace_back(inventor.invent(writer, {16 * column, 16 * row}));
            // Before the macroblock is put, since putting it moves the vector predictors that the
            // counts depend on.
            expect_counted_alike(writer, macroblock);
            writer.put_macroblock(macroblock);
        }
        // The next slice's start code has to begin on a whole byte.
        slice.align_bits();
        stream.append(slice.bytes());
    }
}

void load(Picture& planes, const test::DecodedPicture& decoded) {
    for (int plane = 0; plane < plane_count; ++plane) std::ranges::copy(decoded.planes[plane], planes[plane]);
}

void expect_as_decoded(const EncSettings& settings, const MadeUpPicture& picture, const Picture& decoded) {
    const Quantisers quantisers(settings.base_matrices, EncoderProfile::normal);
    const TransformKernels& kernels = transform_kernels(settings.simd_level);
    for (int i = 0; i < settings.geometry.mb_count; ++i) {
        const CodedMacroblock& macroblock = picture.macroblocks[i];
        const Position at = settings.geometry.mb_position(i);
        // Zeroed, as an intra block's transform is added to nothing.
        MacroblockSamples<uint8_t> prediction{};
        MacroblockSamples<int16_t> residual;
        // Reads the anchors' reconstructed planes, so those must have been loaded by now. The
        // residual is a by-product that is not looked at.
        if (!macroblock.intra) predict_macroblock(settings, picture.job, at, macroblock.motion, prediction, residual);
        const BlockRules rules = {
            kernels,
            (macroblock.intra ? quantisers.intra : quantisers.nonintra)[macroblock.quantiser_code],
            picture.syntax.scan(),
            coefficient_table_zero,
            macroblock.intra,
            LevelSearch::none,
            0,
            64,
            false};
        for (int block = 0; block < picture.syntax.block_count; ++block) {
            const BlockPlace place(block, macroblock.dct_type, picture.syntax.block_count);
            Block<uint8_t> expected, actual;
            fetch_block(prediction, place, expected);
            // Fetched through the same place as the prediction, so with field DCT both have their
            // lines in the same order.
            fetch_block({decoded, settings.geometry, at}, place, actual);
            if (macroblock.is_coded(block)) {
                Block<int16_t> coefficients;
                const CodedBlock& coded = macroblock.blocks[block];
                // Brings the DC level to the 11-bit scale: at precision 8 it is multiplied by 8,
                // so 128 becomes 1024, and at 11 it stays as it is.
                dequantise(rules, coded, macroblock.intra ? coded.dc_level << (11 - settings.dc_precision) : 0,
                           coefficients);
                kernels.add_inverse_dct(coefficients, expected);
            }
            // The flag is the tolerance: 1 for a coded block, where two inverse transforms may
            // round differently, and 0 for a plain copy of the prediction. Predicting from the
            // decoder's own anchors keeps such differences from adding up.
            ASSERT_LE(test::largest_difference(actual, expected.data()), macroblock.is_coded(block))
                << "macroblock " << i << ", block " << block;
        }
    }
}

TEST(SliceWriter, EveryCodeMeansToADecoderWhatItMeansToUs) {
    const Variant variants[] = {{ChromaFormat::yuv420, 8, false, false, 1},
                                {ChromaFormat::yuv420, 10, true, true, 4},
                                {ChromaFormat::yuv422, 11, true, true, 2}};
    for (const Variant& variant : variants) {
        EncSettings settings;
        // 45 by 36 macroblocks. The skipped runs leave 954 invented ones in each P or B picture; a
        // much smaller size could leave table entries unused and fail the count below.
        settings.geometry = {720, 576, variant.chroma_format};
        settings.dc_precision = variant.dc_precision;
        // Neither matrix is the standard's default, so the decoder gets the right steps only if
        // the headers carry both.
        settings.base_matrices.intra_matrix = default_nonintra_matrix;
        settings.base_matrices.nonintra_matrix[1] = 20;
        const RingSlot source(settings.geometry);
        // Written against while still unfilled, as writing needs the vectors but no samples. The
        // jobs point into this vector, so it must not grow.
        std::vector<ThreadContext> anchors(2, ThreadContext(settings.geometry));

        Inventor inventor = {settings.geometry};
        BitWriter stream;
        put_stream_headers(stream, settings, clamped(settings.base_matrices), {0, true});
        std::vector<MadeUpPicture> pictures;
        // In coding order, with the place in display order beside each: the B picture is shown
        // second but sent last, after both its anchors.
        for (const auto& [type, shown] : {std::pair{PictureType::i, 0}, {PictureType::p, 2}, {PictureType::b, 1}}) {
            const FCode f_code = {variant.f_code, variant.f_code};
            pictures.push_back({{.source = &source,
                                 .forward = &anchors[0],
                                 .backward = &anchors[1],
                                 .type = type,
                                 .temporal_reference = shown},
                                {type,
                                 {f_code, f_code, {}, {}},
                                 variant.interlaced,
                                 variant.interlaced,
                                 variant.intra_vlc_format,
                                 variant.dc_precision,
                                 block_count(settings.geometry),
                                 settings.geometry.mb_width},
                                {}});
            write_picture(stream, settings, inventor, pictures.back());
        }
        // Each key stands for one table entry, so equal sizes mean that none was left out.
        EXPECT_EQ(inventor.used.size(), 2 * std::size(dct_coefficients) + std::size(coded_block_patterns) +
                                            std::size(i_macroblock_types) + std::size(p_macroblock_types) +
                                            std::size(b_macroblock_types));

        const auto decoded =
            test::decode_mpeg2({reinterpret_cast<const char*>(stream.bytes().data()), stream.byte_count()});
        ASSERT_EQ(decoded.pictures.size(), 3);
        load(anchors[0].recon_planes, decoded.pictures[0]);
        load(anchors[1].recon_planes, decoded.pictures[2]);
        for (const MadeUpPicture& picture : pictures) {
            SCOPED_TRACE(testing::Message()
                         << "DC precision " << variant.dc_precision << ", picture " << picture.job.temporal_reference);
            Picture planes(settings.geometry);
            load(planes, decoded.pictures[picture.job.temporal_reference]);
            expect_as_decoded(settings, picture, planes);
        }
    }
}

// Keeping every level looks up each code as it counts the bits, and the writer takes the codes from the block: they
// must be those that it looks up itself for a block without them, escapes and a shorter first code among them. A
// block searched for a counting writer keeps no codes, and is counted as long as the one with them is written; so is
// one that keeps its first level alone, for a picture that is not reconstructed.
TEST(SliceWriter, TakesTheCodesThatKeepingEveryLevelLookedUp) {
    const Geometry geometry = {720, 576, ChromaFormat::yuv420};
    const Quantisers quantisers({}, EncoderProfile::fast);
    const TransformKernels& kernels = transform_kernels(detect_simd_level());
    std::mt19937 random;
    int escapes = 0, shorter_firsts = 0;
    for (const bool intra_vlc_format : {false, true}) {
        for (const PictureType type : {PictureType::i, PictureType::p}) {
            const FCode f_code = {1, 1};
            const PictureSyntax syntax = {type, {f_code, f_code, {}, {}}, false, false, intra_vlc_format, 8,
                                          6,    geometry.mb_width};
            for (const int quantiser_code : {1, 8, 31}) {
                BitWriter taken, looked_up, unused;
                // Each writer keeps its own predictors, so all four must be given the same
                // macroblocks in the same order.
                SliceWriter taking(taken, syntax, 0, quantiser_code), looking(looked_up, syntax, 0, quantiser_code),
                    counting(unused, syntax, 0, quantiser_code, true),
                    counting_firsts(unused, syntax, 0, quantiser_code, true);
                for (int column = 0; column < syntax.mb_width; ++column) {
                    CodedMacroblock macroblock = bare_macroblock(syntax, quantiser_code);
                    macroblock.intra = type == PictureType::i || column % 4 == 0;
                    const BlockRules rules = {
                        kernels,
                        (macroblock.intra ? quantisers.intra : quantisers.nonintra)[quantiser_code],
                        syntax.scan(),
                        syntax.coefficient_table(macroblock.intra),
                        macroblock.intra,
                        LevelSearch::none,
                        quantiser_code * quantiser_code,
                        64,
                        false};
                    BlockRules without_codes = rules;
                    without_codes.keeps_codes = false;
                    BlockRules first_levels = without_codes;
                    first_levels.keeps_levels = false;
                    // Copied once intra is set and before any levels are chosen, so the three
                    // differ in nothing but how their blocks are kept.
                    CodedMacroblock uncoded = macroblock, firsts = macroblock;
                    // Sparse coefficients from small to far beyond the longest coded level.
                    std::normal_distribution<float> spread(0, 30 << random() % 8);
                    for (int block = 0; block < syntax.block_count; ++block) {
                        Block<int16_t> coefficients;
                        // Two in three are zero, and the clamp keeps the widest spread, a
                        // deviation of 3840, within an int16_t.
                        for (int16_t& coefficient : coefficients)
                            coefficient = random() % 3 ? 0 : std::clamp(spread(random), -16000.f, 16000.f);
                        CodedBlock& coded = macroblock.blocks[block];
                        choose_levels(rules, coefficients, coded);
                        choose_levels(without_codes, coefficients, uncoded.blocks[block]);
                        ASSERT_FALSE(uncoded.blocks[block].has_codes);
                        // Whatever the other places of its storage hold.
                        std::ranges::fill(firsts.blocks[block].storage, CodedBlock::Coefficient{0, 1});
                        choose_levels(first_levels, coefficients, firsts.blocks[block]);
                        if (!coded.coefficients().empty()) macroblock.pattern |= CodedMacroblock::pattern_bit(block);
                        for (const uint32_t word : std::span(coded.codes).subspan(coded.first)) {
                            escapes +=
                                coded.has_codes && CoefficientTable::length_of(word) == CoefficientTable::escape_length;
                        }
                        const auto kept = coded.coefficients();
                        // Run 0 and level 1 at the start of a non-intra block has a code one bit
                        // shorter than elsewhere, which a lookup that ignores the position would
                        // miss.
                        shorter_firsts +=
                            coded.has_codes && !kept.empty() && kept[0].index == 0 && std::abs(kept[0].level) == 1;
                    }
                    // An intra macroblock sends all its blocks and no pattern, so the bits
                    // gathered above are dropped before the copies take them over.
                    if (macroblock.intra) macroblock.pattern = 0;
                    uncoded.pattern = firsts.pattern = macroblock.pattern;
                    taking.put_macroblock(macroblock);
                    looking.put_macroblock(uncoded);
                    counting.put_macroblock(uncoded);
                    // Asked of both before either is given the macroblock, while their states
                    // still match.
                    ASSERT_EQ(counting_firsts.is_too_long(firsts), counting.is_too_long(uncoded));
                    counting_firsts.put_macroblock(firsts);
                }
                taken.align_bits();
                looked_up.align_bits();
                // Counted bits are not aligned, so they are rounded up to bytes: 13 bits make (13
                // + 7) / 8 = 2.
                EXPECT_EQ((counting.counted_bits() + 7) / 8, taken.byte_count());
                EXPECT_EQ(counting_firsts.counted_bits(), counting.counted_bits());
                ASSERT_TRUE(std::ranges::equal(taken.bytes(), looked_up.bytes()))
                    << "intra_vlc_format " << intra_vlc_format << ", type " << static_cast<int>(type)
                    << ", quantiser_code " << quantiser_code;
            }
        }
    }
    // Without these the test could pass on levels that never met an escape or a shorter first
    // code.
    EXPECT_GT(escapes, 0);
    EXPECT_GT(shorter_firsts, 0);
}

}  // namespace
}  // namespace movra
