// Every member of every kernel family, on every level, against scalar references. The planes are exact-size heap
// blocks and the blocks touch their borders, so the address sanitizer sees a read that goes too far.
#include <gtest/gtest.h>

#include <cstdlib>

#include "encoder/motion/block_8x8.h"
#include "encoder/motion/compensation_kernels.h"
#include "encoder/motion/halfpel_kernels.h"
#include "encoder/motion/sad_kernels.h"
#include "encoder/motion/vectors.h"
#include "tests/encoder/fixtures.h"
#include "tests/encoder/motion/samples.h"

namespace movra {
namespace {

using Plane = std::vector<uint8_t>;
// Width, height and stride of the plane at once. A 16x16 block can therefore start anywhere from 0
// to 32 on either axis.
constexpr int side = 48;

// `plane` serves both as the reference and as the picture holding the source block. `current` and
// `other` are packed blocks without a stride.
struct Samples {
    Plane plane = Plane(side * side);
    Plane canvas = Plane(side * side);  // what is written over
    Block16 current, other;

    const uint8_t* place(Position at) const { return sample_at(plane.data(), side, at); }
    // The bounds check covers the vector as a whole: an x of 48 would land on the next line, so
    // callers must keep x within 0 to 47.
    int at(int x, int y) const { return plane.at(y * side + x); }
};

// Halves round up, so 2 and 3 give 3. Averaging a sample with itself gives it back, which
// `halfpel_block` relies on.
int average(int a, int b) { return (a + b + 1) / 2; }

// A work block of `sample(x, y)`.
template <class Sample = uint8_t>
std::vector<Sample> block_of(int width, int height, auto sample) {
    std::vector<Sample> block;
    // Samples are laid down line by line without gaps. With a height of 1, x is simply the running
    // index, which is how packed blocks are averaged further down.
    for (int i = 0; i < width * height; ++i) block.push_back(static_cast<Sample>(sample(i % width, i / width)));
    return block;
}

int sad(const Plane& block, const Block16& current) {
    int sum = 0;
    // The length of `block` decides how much is compared, so an 8x8 block is held against the
    // first 64 samples of `current`.
    for (size_t i = 0; i < block.size(); ++i) sum += std::abs(block[i] - current[i]);
    return sum;
}

// `canvas` comes by value, so the caller's copy stays as it was. With a `line_step` of 2, sample 9
// of a block 8 wide goes to column 1, two lines below `to`.
Plane pasted(Plane canvas, Position to, const Plane& block, int width, int line_step = 1) {
    for (size_t i = 0; i < block.size(); ++i)
        canvas[(to.y + i / width * line_step) * side + to.x + i % width] = block[i];
    return canvas;
}

// `write(start)` must write just the expected samples into a buffer with guards on both sides.
template <class Sample>
void expect_block(const std::vector<Sample>& expected, auto write) {
    constexpr int guard = 16;
    // `wanted` takes over the fill before the expected samples go in, so a stray write into the 16
    // samples on either side shows as a difference.
    std::vector<Sample> buffer(expected.size() + 2 * guard, 0x5a), wanted = buffer;
    std::ranges::copy(expected, wanted.begin() + guard);
    write(buffer.data() + guard);
    EXPECT_EQ(buffer, wanted);
}

void check_sads(const SadKernels& kernels, const Samples& s) {
    // One sample down the diagonal at a time, the start takes every remainder modulo 16. The last
    // offset, 32, ends on the final sample of the plane.
    for (int offset = 0; offset <= side - 16; ++offset) {
        const Plane block = block_of(16, 16, [&](int x, int y) { return s.at(offset + x, offset + y); });
        EXPECT_EQ(kernels.sad_16x16(s.place({offset, offset}), side, s.current), sad(block, s.current));
    }
    Block16 first;
    std::copy_n(s.plane.begin(), first.size(), first.begin());
    const Plane both = block_of(256, 1, [&](int i, int) { return average(first[i], s.other[i]); });
    EXPECT_EQ(kernels.sad_bidir_16x16(first, s.other, s.current), sad(both, s.current));

    BidirBlocks nine;
    BidirSads expected, sads;
    for (int k = 0; k < bidir_group; ++k) {
        // The blocks start 37 samples apart and overlap. On noise they still differ, so a sum
        // stored under the wrong k is noticed.
        std::copy_n(s.plane.begin() + 37 * k, Block16{}.size(), nine[k].begin());
        expected[k] = sad(block_of(256, 1, [&](int i, int) { return average(s.other[i], nine[k][i]); }), s.current);
    }
    kernels.sad_bidir_16x16_x9(s.other, nine, s.current, sads);
    EXPECT_EQ(sads, expected);
}

// These functions are called directly and not through a table for a level, so one run for each set
// of samples is enough.
void check_8x8(const Samples& s) {
    for (const auto& [line_step, sad_kernel, put_kernel] :
         {std::tuple(1, sad_8x8_frame, put_8x8_frame), std::tuple(2, sad_8x8_field, put_8x8_field)}) {
        const int step = line_step;
        for (const Position at : {Position{3, 0}, Position{side - 8, side - 1 - 7 * step}}) {
            const Plane block = block_of(8, 8, [&](int x, int y) { return s.at(at.x + x, at.y + step * y); });
            EXPECT_EQ(sad_kernel(s.plane.data(), side, at, s.current.data()), sad(block, s.current));
            Plane canvas = s.canvas;
            put_kernel(canvas.data(), side, at, block.data());
            // Comparing the whole canvas also proves that a field block leaves the lines between
            // its own untouched.
            EXPECT_EQ(canvas, pasted(s.canvas, at, block, 8, step));
        }
    }
}

// Empty when the position needs samples outside the plane.
Plane halfpel_block(const Samples& s, Position at, int dx, int dy, bool interior) {
    // One limit does for both axes because the plane is square. At x = 32 a dx of 1 gives 33, past
    // the last start, so the slot has no block.
    if (std::min(at.x + dx, at.y + dy) < 0 || std::max(at.x + dx, at.y + dy) > side - 16) return {};
    return block_of(16, 16, [&](int x, int y) {
        const auto row = [&](int down) {
            return average(s.at(at.x + x, at.y + y + down), s.at(at.x + x + dx, at.y + y + down));
        };
        // With dy = 0 both rows are the same one and the final average changes nothing; dx = 0
        // works alike within a row.
        const int upper = row(std::min(dy, 0)), lower = row(std::max(dy, 0));
        // Rounding up twice biases diagonal positions, so the interior kernels take one off the
        // upper average, stopping at 0. For 0, 1 above 0, 0 the upper average is 1: a border
        // position gives 1, an interior one 0.
        return average(interior && dx && dy ? std::max(upper - 1, 0) : upper, lower);
    });
}

void check_halfpel(const HalfpelKernels& kernels, const Samples& s) {
    using enum Edge;
    constexpr int last = side - 16;
    // Each border place lies on the very edge. The interior ones include (1, 1) and (31, 31), the
    // outermost starts from which a step of one sample in any direction still fits.
    const std::pair<Edge, Position> places[] = {
        {top_left, {0, 0}},       {top, {1, 0}},        {top_right, {last, 0}},           {left, {0, 1}},
        {interior, {1, 1}},       {interior, {16, 9}},  {interior, {last - 1, last - 1}}, {right, {last, last - 1}},
        {bottom_left, {0, last}}, {bottom, {21, last}}, {bottom_right, {last, last}}};
    for (const auto& [edge, at] : places) {
        SCOPED_TRACE(testing::Message() << "edge " << static_cast<int>(edge));
        PositionSads expected, sads;
        Plane expected_blocks;
        for (int slot = 0; slot < slot_count; ++slot) {
            const Plane block = halfpel_block(s, at, halfpel_dx[slot], halfpel_dy[slot], edge == interior);
            // A real sum reaches at most 256 * 255 = 65,280, so this value cannot be mistaken for
            // a measured one.
            expected[slot] = block.empty() ? 16'777'215 : sad(block, s.current);
            expected_blocks.insert(expected_blocks.end(), block.begin(), block.end());
        }
        const Window window = {s.place(at), side};
        // The centre measured, or handed over from the full-pel search.
        for (const int centre_sad : {unknown_sad, expected[centre_slot]}) {
            // Refilled for each round, so that sums left by the first call cannot pass for results
            // of the second.
            sads.fill(unknown_sad);
            kernels.halfpel_sad9[static_cast<int>(edge)](window, s.current, centre_sad, sads);
            EXPECT_EQ(sads, expected);
        }
        if (edge != interior) continue;
        // `sads` already equals `expected` here. Without clearing it, a kernel that stored no sums
        // would pass.
        sads = {};
        // The guarded buffer is viewed as `PositionBlocks`, so the blocks must lie packed in slot
        // order, just as `expected_blocks` was put together.
        expect_block(expected_blocks, [&](uint8_t* to) {
            kernels.halfpel_sad9_store(window, s.current, sads, *reinterpret_cast<PositionBlocks*>(to));
        });
        EXPECT_EQ(sads, expected);
    }

    // Every pair of slots, the second window lying on the far side of the plane.
    const Position forward = {1, 1}, backward = {last - 1, last - 2};
    for (int f = 0; f < slot_count; ++f) {
        // Passing true asks for the interior rounding on both sides, so diagonal slots must follow
        // the same rule here as in the nine-slot kernels.
        const Plane a = halfpel_block(s, forward, halfpel_dx[f], halfpel_dy[f], true);
        for (int b = 0; b < slot_count; ++b) {
            const Plane c = halfpel_block(s, backward, halfpel_dx[b], halfpel_dy[b], true);
            const Plane both = block_of(256, 1, [&](int i, int) { return average(a[i], c[i]); });
            EXPECT_EQ(kernels.halfpel_sad_bidir({s.place(forward), side}, f, {s.place(backward), side}, b, s.current),
                      sad(both, s.current))
                << f << ", " << b;
        }
    }
}

// `write(to, residual)` must give the prediction and its residual against the source block at `at`, and return the sum
// of the residual's squares.
void expect_residual(const Samples& s, Position at, const Plane& prediction, int width, auto write) {
    std::vector<int16_t> residual;
    // Room is ample: 256 differences of 255 square to 16,646,400 in total.
    int squares = 0;
    for (size_t i = 0; i < prediction.size(); ++i) {
        residual.push_back(static_cast<int16_t>(s.at(at.x + i % width, at.y + i / width) - prediction[i]));
        squares += residual.back() * residual.back();
    }
    // The two guarded buffers are nested so that a single kernel call fills both, and its return
    // value is checked in the innermost step.
    expect_block(prediction, [&](uint8_t* to) {
        expect_block(residual, [&](int16_t* out) { EXPECT_EQ(write(to, out), squares); });
    });
}

void check_compensation(const BlockKernels& kernels, int width, int height, const Samples& s) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    // Source block in the bottom right corner, so its last sample is the last of the plane.
    const Position at = {side - width, side - height};  // of the source block
    for (int mode = 0; mode < interpolation_count; ++mode) {
        // Bit 0 of the mode is the half step across and bit 1 the one down, so mode 2 is vertical
        // only and mode 3 diagonal. The kernel tables must keep that order.
        const MotionVector half = motion_vector(mode % 2, mode / 2);
        // The last start leaves just the extra column or line that interpolation reads: 16x16 with
        // both halves starts at (31, 31) and reads up to 47.
        for (const Position from :
             {Position{0, 0}, Position{7, 3}, Position{side - width - half.x, side - height - half.y}}) {
            const Plane block = block_of(width, height, [&](int x, int y) {
                return predicted_sample(s.plane.data(), side, from.x + x, from.y + y, half);
            });
            expect_block(block, [&](uint8_t* out) { kernels.to_block[mode](s.place(from), side, out); });
            expect_residual(s, at, block, width, [&](uint8_t* to, int16_t* residual) {
                return kernels.to_residual[mode](s.place(from), s.place(at), side, to, residual);
            });
        }
    }
    // Here `current` and `other` play two finished predictions, read as packed blocks of the given
    // width.
    const Plane both = block_of(width * height, 1, [&](int i, int) { return average(s.current[i], s.other[i]); });
    expect_residual(s, at, both, width, [&](uint8_t* to, int16_t* residual) {
        return kernels.average_to_residual(s.current.data(), s.other.data(), s.place(at), side, to, residual);
    });
}

void check_compensation(const CompensationKernels& kernels, const Samples& s) {
    check_compensation(kernels.luma, 16, 16, s);
    check_compensation(kernels.chroma_420, 8, 8, s);
    check_compensation(kernels.chroma_422, 8, 16, s);
}

TEST(MotionKernels, EveryMemberOnEveryLevelEqualsItsReference) {
    using Shape = int (*)(int random_byte);
    // The narrow shapes stress rounding and clamping near 0 and 255, while black against white
    // drives the sums to their maximum.
    const Shape any = [](int r) { return r; }, dark = [](int r) { return r % 3; },
                bright = [](int r) { return 255 - r % 3; }, either = [](int r) { return r % 2 * 255; },
                black = [](int) { return 0; }, white = [](int) { return 255; };
    const std::pair<Shape, Shape> reference_and_current[] = {{any, any},       {dark, dark},   {bright, bright},
                                                             {either, either}, {black, white}, {white, black}};
    // The fixed seed makes each run see the same samples, so a failure can be repeated.
    std::mt19937 random(1);
    const auto fill = [&](std::span<uint8_t> samples, Shape shape) {
        std::ranges::generate(samples, [&] { return shape(random() % 256); });
    };
    for (const auto& [reference, current] : reference_and_current) {
        Samples samples;
        fill(samples.plane, reference);
        // `other` takes the shape of the reference, so averaged predictions stay at the same
        // extreme as the plane.
        fill(samples.other, reference);
        fill(samples.current, current);
        fill(samples.canvas, any);
        check_8x8(samples);
        for (const SimdLevel level : supported_levels()) {
            SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level));
            check_sads(sad_kernels(level), samples);
            check_halfpel(halfpel_kernels(level), samples);
            check_compensation(compensation_kernels(level), samples);
        }
    }
}

}  // namespace
}  // namespace movra
