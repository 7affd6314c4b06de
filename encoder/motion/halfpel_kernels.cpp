#include "encoder/motion/halfpel_kernels.h"

#include "encoder/motion/sad_kernels.h"

namespace movra {
namespace {

// The side on which an Edge lies along one axis: -1 left or top, 1 right or bottom, 0 neither. Edges and slots have
// the same order.
constexpr int side_x(Edge edge) { return halfpel_dx[static_cast<int>(edge)]; }
constexpr int side_y(Edge edge) { return halfpel_dy[static_cast<int>(edge)]; }

constexpr int slot_at(int dx, int dy) {
    int slot = 0;
    while (halfpel_dx[slot] != dx || halfpel_dy[slot] != dy) ++slot;
    return slot;
}

// The three positions dx half samples beside the centre, in one sweep down the window: three sums, unlike nine, stay in
// registers. The average of two rows serves both the position above and the one below.
template <class Vec, Edge edge, int dx, bool store>
void sweep(Window window, const Block16& current, PositionSads& sads, PositionBlocks* blocks) {
    using Reg = typename Vec::Reg;
    constexpr int slots[] = {slot_at(dx, -1), slot_at(dx, 0), slot_at(dx, 1)};
    constexpr bool inside = dx == 0 || dx != side_x(edge);
    constexpr bool has_above = side_y(edge) >= 0, has_below = side_y(edge) <= 0;

    const auto row_at = [&](int x, int y) {
        const uint8_t* from = sample_at(window.block, window.stride, {x, y});
        return dx ? Vec::average8(Vec::load(from), Vec::load(from + dx)) : Vec::load(from);
    };
    const auto between = [](Reg upper, Reg lower) {
        // A diagonal is rounded up twice. In the interior a decrement makes up for it.
        if (dx != 0 && edge == Edge::interior) upper = Vec::sub_saturated8(upper, Vec::splat8(1));
        return Vec::average8(upper, lower);
    };
    const auto measure = [&](Reg& sum, int slot, int first, Reg prediction) {
        if (store) Vec::store_aligned(&(*blocks)[slot][first], prediction);
        sum = Vec::add32(sum, Vec::sad8(prediction, Vec::load_aligned(&current[first])));
    };

    Reg above = Vec::zero(), level = Vec::zero(), below = Vec::zero();
    for (int x = 0; inside && x < 16; x += Vec::bytes) {
        Reg row = row_at(x, 0);
        if (has_above) measure(above, slots[0], x, between(row_at(x, -1), row));
#pragma GCC unroll 5  // any further, and the compiler spills
        for (int y = 0; y < 15; ++y) {
            const Reg next = row_at(x, y + 1), halfway = between(row, next);
            measure(level, slots[1], 16 * y + x, row);
            if (has_below) measure(below, slots[2], 16 * y + x, halfway);
            if (has_above) measure(above, slots[0], 16 * (y + 1) + x, halfway);
            row = next;
        }
        measure(level, slots[1], 16 * 15 + x, row);
        if (has_below) measure(below, slots[2], 16 * 15 + x, between(row, row_at(x, 16)));
    }
    sads[slots[0]] = inside && has_above ? Vec::sum_sads(above) : excluded_sad;
    sads[slots[1]] = inside ? Vec::sum_sads(level) : excluded_sad;
    sads[slots[2]] = inside && has_below ? Vec::sum_sads(below) : excluded_sad;
}

template <class Vec, Edge edge, bool store>
void sweep_window(Window window, const Block16& current, PositionSads& sads, PositionBlocks* blocks) {
    sweep<Vec, edge, -1, store>(window, current, sads, blocks);
    sweep<Vec, edge, 0, store>(window, current, sads, blocks);
    sweep<Vec, edge, 1, store>(window, current, sads, blocks);
    Vec::finish();
}

template <class Vec, Edge edge>
void halfpel_sad9(Window window, const Block16& current, PositionSads& sads) {
    sweep_window<Vec, edge, false>(window, current, sads, nullptr);
}

template <class Vec>
void halfpel_sad9_store(Window window, const Block16& current, PositionSads& sads, PositionBlocks& blocks) {
    sweep_window<Vec, Edge::interior, true>(window, current, sads, &blocks);
}

constexpr auto halfpel_sad9_mmx = halfpel_sad9<Mmx, Edge::interior>;
constexpr auto halfpel_sad9_tl_mmx = halfpel_sad9<Mmx, Edge::top_left>;
constexpr auto halfpel_sad9_t_mmx = halfpel_sad9<Mmx, Edge::top>;
constexpr auto halfpel_sad9_tr_mmx = halfpel_sad9<Mmx, Edge::top_right>;
constexpr auto halfpel_sad9_l_mmx = halfpel_sad9<Mmx, Edge::left>;
constexpr auto halfpel_sad9_r_mmx = halfpel_sad9<Mmx, Edge::right>;
constexpr auto halfpel_sad9_bl_mmx = halfpel_sad9<Mmx, Edge::bottom_left>;
constexpr auto halfpel_sad9_b_mmx = halfpel_sad9<Mmx, Edge::bottom>;
constexpr auto halfpel_sad9_br_mmx = halfpel_sad9<Mmx, Edge::bottom_right>;
constexpr auto halfpel_sad9_store_mmx = halfpel_sad9_store<Mmx>;

constexpr auto halfpel_sad9_sse2 = halfpel_sad9<Sse2, Edge::interior>;
constexpr auto halfpel_sad9_tl_sse2 = halfpel_sad9<Sse2, Edge::top_left>;
constexpr auto halfpel_sad9_t_sse2 = halfpel_sad9<Sse2, Edge::top>;
constexpr auto halfpel_sad9_tr_sse2 = halfpel_sad9<Sse2, Edge::top_right>;
constexpr auto halfpel_sad9_l_sse2 = halfpel_sad9<Sse2, Edge::left>;
constexpr auto halfpel_sad9_r_sse2 = halfpel_sad9<Sse2, Edge::right>;
constexpr auto halfpel_sad9_bl_sse2 = halfpel_sad9<Sse2, Edge::bottom_left>;
constexpr auto halfpel_sad9_b_sse2 = halfpel_sad9<Sse2, Edge::bottom>;
constexpr auto halfpel_sad9_br_sse2 = halfpel_sad9<Sse2, Edge::bottom_right>;
constexpr auto halfpel_sad9_store_sse2 = halfpel_sad9_store<Sse2>;

constexpr auto halfpel_sad9_sse3 = for_sse3<halfpel_sad9<Sse3, Edge::interior>>;
constexpr auto halfpel_sad9_tl_sse3 = for_sse3<halfpel_sad9<Sse3, Edge::top_left>>;
constexpr auto halfpel_sad9_t_sse3 = for_sse3<halfpel_sad9<Sse3, Edge::top>>;
constexpr auto halfpel_sad9_tr_sse3 = for_sse3<halfpel_sad9<Sse3, Edge::top_right>>;
constexpr auto halfpel_sad9_l_sse3 = for_sse3<halfpel_sad9<Sse3, Edge::left>>;
constexpr auto halfpel_sad9_r_sse3 = for_sse3<halfpel_sad9<Sse3, Edge::right>>;
constexpr auto halfpel_sad9_bl_sse3 = for_sse3<halfpel_sad9<Sse3, Edge::bottom_left>>;
constexpr auto halfpel_sad9_b_sse3 = for_sse3<halfpel_sad9<Sse3, Edge::bottom>>;
constexpr auto halfpel_sad9_br_sse3 = for_sse3<halfpel_sad9<Sse3, Edge::bottom_right>>;
constexpr auto halfpel_sad9_store_sse3 = for_sse3<halfpel_sad9_store<Sse3>>;

constexpr std::array<HalfpelKernels, 3> members = {{
    {{halfpel_sad9_mmx, halfpel_sad9_tl_mmx, halfpel_sad9_t_mmx, halfpel_sad9_tr_mmx, halfpel_sad9_l_mmx,
      halfpel_sad9_r_mmx, halfpel_sad9_bl_mmx, halfpel_sad9_b_mmx, halfpel_sad9_br_mmx},
     halfpel_sad9_store_mmx},
    {{halfpel_sad9_sse2, halfpel_sad9_tl_sse2, halfpel_sad9_t_sse2, halfpel_sad9_tr_sse2, halfpel_sad9_l_sse2,
      halfpel_sad9_r_sse2, halfpel_sad9_bl_sse2, halfpel_sad9_b_sse2, halfpel_sad9_br_sse2},
     halfpel_sad9_store_sse2},
    {{halfpel_sad9_sse3, halfpel_sad9_tl_sse3, halfpel_sad9_t_sse3, halfpel_sad9_tr_sse3, halfpel_sad9_l_sse3,
      halfpel_sad9_r_sse3, halfpel_sad9_bl_sse3, halfpel_sad9_b_sse3, halfpel_sad9_br_sse3},
     halfpel_sad9_store_sse3},
}};

}  // namespace

const HalfpelKernels& halfpel_kernels(SimdLevel level) { return for_level(members, level); }

}  // namespace movra
