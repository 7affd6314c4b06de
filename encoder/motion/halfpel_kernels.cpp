#include "encoder/motion/halfpel_kernels.h"

#include <algorithm>
#include <type_traits>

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

// The average of two rows, for the position between them. A diagonal is rounded up twice; in the interior a decrement
// makes up for it.
template <class Vec, Edge edge>
typename Vec::Reg halfway(int dx, typename Vec::Reg upper, typename Vec::Reg lower) {
    if (dx != 0 && edge == Edge::interior) upper = Vec::sub_saturated8(upper, Vec::splat8(1));
    return Vec::average8(upper, lower);
}

// The sums of a sweep's columns, dx half samples beside the centre, as the SADs of the positions above, level with
// and below the centre; those beyond the edge are excluded. Without `level`, the positions level with it are left out.
template <class Vec, Edge edge, bool level, int columns>
void put_sads(const int (&dxs)[columns], const typename Vec::Reg (&above)[columns],
              const typename Vec::Reg (&beside)[columns], const typename Vec::Reg (&below)[columns],
              PositionSads& sads) {
    for (int c = 0; c < columns; ++c) {
        sads[slot_at(dxs[c], -1)] = side_y(edge) >= 0 ? Vec::sum_sads(above[c]) : excluded_sad;
        if (level) sads[slot_at(dxs[c], 0)] = Vec::sum_sads(beside[c]);
        sads[slot_at(dxs[c], 1)] = side_y(edge) <= 0 ? Vec::sum_sads(below[c]) : excluded_sad;
    }
}

// The three positions dx half samples beside the centre, for each dx given, in one sweep down the window: the sums of
// two columns of positions, unlike three, stay in registers, and the columns share their rows' loads. The average of
// two rows serves both the position above and the one below. Without `level`, the positions level with the centre are
// left out.
template <class Vec, Edge edge, bool store, bool level, int... dx>
void sweep(Window window, const Block16& current, PositionSads& sads, PositionBlocks* blocks) {
    using Reg = typename Vec::Reg;
    constexpr int columns = sizeof...(dx);
    constexpr int dxs[columns] = {dx...};
    constexpr bool has_above = side_y(edge) >= 0, has_below = side_y(edge) <= 0;

    const auto row_at = [&](int c, int x, int y) {
        const uint8_t* from = sample_at(window.block, window.stride, {x, y});
        return dxs[c] ? Vec::average8(Vec::load(from), Vec::load(from + dxs[c])) : Vec::load(from);
    };
    const auto between = [&](int c, Reg upper, Reg lower) { return halfway<Vec, edge>(dxs[c], upper, lower); };
    const auto measure = [&](Reg& sum, int c, int row, int first, Reg prediction) {
        if (store) Vec::store_aligned(&(*blocks)[slot_at(dxs[c], row)][first], prediction);
        sum = Vec::add32(sum, Vec::sad8(prediction, Vec::load_aligned(&current[first])));
    };

    Reg above[columns], beside[columns], below[columns];
    for (int c = 0; c < columns; ++c) above[c] = beside[c] = below[c] = Vec::zero();
    for (int x = 0; x < 16; x += Vec::bytes) {
        Reg row[columns];
        for (int c = 0; c < columns; ++c) {
            row[c] = row_at(c, x, 0);
            if (has_above) measure(above[c], c, -1, x, between(c, row_at(c, x, -1), row[c]));
        }
#pragma GCC unroll 5  // any further, and the compiler spills
        for (int y = 0; y < 15; ++y) {
            for (int c = 0; c < columns; ++c) {
                const Reg next = row_at(c, x, y + 1), halfway = between(c, row[c], next);
                if (level) measure(beside[c], c, 0, 16 * y + x, row[c]);
                if (has_below) measure(below[c], c, 1, 16 * y + x, halfway);
                if (has_above) measure(above[c], c, -1, 16 * (y + 1) + x, halfway);
                row[c] = next;
            }
        }
        for (int c = 0; c < columns; ++c) {
            if (level) measure(beside[c], c, 0, 16 * 15 + x, row[c]);
            if (has_below) measure(below[c], c, 1, 16 * 15 + x, between(c, row[c], row_at(c, x, 16)));
        }
    }
    put_sads<Vec, edge, level>(dxs, above, beside, below, sads);
}

// The same where a register takes two rows: rows y and y + 1 of a column, and the rows above and below them, are
// measured at once. The two rows between two registers, which the positions above and below average with them, are
// taken from the halves of those; only the last two rows, whose register would reach beyond the window, are loaded
// again. With `store`, each prediction is kept as it is measured, two rows to a store.
template <class Vec, Edge edge, bool store, bool level, int... dx>
void sweep_two_rows(Window window, const Block16& current, PositionSads& sads, PositionBlocks* blocks) {
    using Reg = typename Vec::Reg;
    constexpr int columns = sizeof...(dx);
    constexpr int dxs[columns] = {dx...};
    constexpr bool has_above = side_y(edge) >= 0, has_below = side_y(edge) <= 0;

    // Rows y and y + 1.
    const auto rows_at = [&](int c, int y) {
        const uint8_t* from = sample_at(window.block, window.stride, {0, y});
        const Reg rows = Vec::load_rows16(from, window.stride);
        return dxs[c] ? Vec::average8(rows, Vec::load_rows16(from + dxs[c], window.stride)) : rows;
    };
    const auto between = [&](int c, Reg upper, Reg lower) { return halfway<Vec, edge>(dxs[c], upper, lower); };
    const auto measure = [&](Reg& sum, int c, int dy, int y, Reg prediction) {
        if (store) Vec::store_aligned(&(*blocks)[slot_at(dxs[c], dy)][16 * y], prediction);
        sum = Vec::add32(sum, Vec::sad8(prediction, Vec::load_aligned(&current[16 * y])));
    };

    Reg above[columns], beside[columns], below[columns], rows[columns], rows_before[columns];
    for (int c = 0; c < columns; ++c) {
        above[c] = beside[c] = below[c] = Vec::zero();
        rows[c] = rows_at(c, 0);
        if (has_above) rows_before[c] = rows_at(c, -1);
    }
#pragma GCC unroll 8
    for (int y = 0; y < 16; y += 2) {
        for (int c = 0; c < columns; ++c) {
            // Rows y + 1 and y + 2.
            Reg next = rows[c], rows_after = rows[c];
            if (y + 2 < 16) {
                next = rows_at(c, y + 2);
                rows_after = Vec::straddle(rows[c], next);
            } else if (has_below) {
                rows_after = rows_at(c, y + 1);
            }
            if (level) measure(beside[c], c, 0, y, rows[c]);
            if (has_above) measure(above[c], c, -1, y, between(c, rows_before[c], rows[c]));
            if (has_below) measure(below[c], c, 1, y, between(c, rows[c], rows_after));
            rows_before[c] = rows_after;
            rows[c] = next;
        }
    }
    put_sads<Vec, edge, level>(dxs, above, beside, below, sads);
}

// A register of AVX2 takes two rows; one of SSE a row, and one of MMX half a row.
template <class Vec, Edge edge, bool store, bool level, int... dx>
void sweep_columns(Window window, const Block16& current, PositionSads& sads, PositionBlocks* blocks) {
    if constexpr (Vec::bytes == 32) {
        sweep_two_rows<Vec, edge, store, level, dx...>(window, current, sads, blocks);
    } else {
        sweep<Vec, edge, store, level, dx...>(window, current, sads, blocks);
    }
}

// Beside an edge the positions beyond it are not measured. Where the predictions are kept as well, the sums of two
// columns would not stay in registers.
template <class Vec, Edge edge, bool store>
void sweep_window(Window window, const Block16& current, int centre_sad, PositionSads& sads, PositionBlocks* blocks) {
    constexpr int side = side_x(edge);
    if constexpr (side == 0 && store) {
        sweep_columns<Vec, edge, store, true, -1>(window, current, sads, blocks);
        sweep_columns<Vec, edge, store, true, 1>(window, current, sads, blocks);
    } else if constexpr (side == 0) {
        sweep_columns<Vec, edge, store, true, -1, 1>(window, current, sads, blocks);
    } else {
        sweep_columns<Vec, edge, store, true, -side>(window, current, sads, blocks);
        for (const int dy : {-1, 0, 1}) sads[slot_at(side, dy)] = excluded_sad;
    }
    if (store || centre_sad == unknown_sad) {
        sweep_columns<Vec, edge, store, true, 0>(window, current, sads, blocks);
    } else {
        sweep_columns<Vec, edge, store, false, 0>(window, current, sads, blocks);
        sads[centre_slot] = centre_sad;
    }
    Vec::finish();
}

template <class Vec, Edge edge>
void halfpel_sad9(Window window, const Block16& current, int centre_sad, PositionSads& sads) {
    sweep_window<Vec, edge, false>(window, current, centre_sad, sads, nullptr);
}

template <class Vec>
void halfpel_sad9_store(Window window, const Block16& current, PositionSads& sads, PositionBlocks& blocks) {
    sweep_window<Vec, Edge::interior, true>(window, current, unknown_sad, sads, &blocks);
}

// The prediction at one slot of the interior, as the sweeps form it, a register at a time down one column. A slot
// that lies above or below averages each row with the next, which it keeps for the row after. A dx of 0 averages each
// sample with itself, which leaves it as it is.
template <class Vec, bool vertical>
class SlotColumn {
public:
    using Reg = typename Vec::Reg;

    SlotColumn(Window window, int slot, int x)
        : from_(sample_at(window.block, window.stride, {x, std::min(halfpel_dy[slot], 0)})),
          stride_(window.stride),
          dx_(halfpel_dx[slot]),
          decrement_(Vec::splat8(halfpel_dx[slot] != 0)) {
        if (vertical) upper_ = next_row();
    }

    // Row after row.
    Reg next() {
        if (!vertical) return next_row();
        const Reg lower = next_row(), prediction = Vec::average8(Vec::sub_saturated8(upper_, decrement_), lower);
        upper_ = lower;
        return prediction;
    }

private:
    Reg next_row() {
        const Reg row = Vec::average8(Vec::load(from_), Vec::load(from_ + dx_));
        from_ += stride_;
        return row;
    }

    const uint8_t* from_;
    ptrdiff_t stride_;
    int dx_;
    Reg decrement_, upper_;
};

template <class Vec, bool forward_vertical, bool backward_vertical>
int pair_sad(Window forward, int forward_slot, Window backward, int backward_slot, const Block16& current) {
    auto sum = Vec::zero();
    for (int x = 0; x < 16; x += Vec::bytes) {
        SlotColumn<Vec, forward_vertical> forward_column(forward, forward_slot, x);
        SlotColumn<Vec, backward_vertical> backward_column(backward, backward_slot, x);
#pragma GCC unroll 4
        for (int y = 0; y < 16; ++y) {
            const auto prediction = Vec::average8(forward_column.next(), backward_column.next());
            sum = Vec::add32(sum, Vec::sad8(prediction, Vec::load_aligned(&current[16 * y + x])));
        }
    }
    const int sad = Vec::sum_sads(sum);
    Vec::finish();
    return sad;
}

template <class Vec>
int halfpel_sad_bidir(Window forward, int forward_slot, Window backward, int backward_slot, const Block16& current) {
    const auto pair = [&](auto forward_vertical, auto backward_vertical) {
        return pair_sad<Vec, forward_vertical(), backward_vertical()>(forward, forward_slot, backward, backward_slot,
                                                                      current);
    };
    constexpr std::true_type yes;
    constexpr std::false_type no;
    const bool forward_vertical = halfpel_dy[forward_slot] != 0, backward_vertical = halfpel_dy[backward_slot] != 0;
    return forward_vertical ? (backward_vertical ? pair(yes, yes) : pair(yes, no))
                            : (backward_vertical ? pair(no, yes) : pair(no, no));
}

// A level's members: `Vec`'s sweeps and the pairs' SAD of `PairVec`, all compiled for `Target`'s level.
template <class Vec, class PairVec = Vec, class Target = Vec>
constexpr HalfpelKernels members_of = {
    {compiled_for<Target, halfpel_sad9<Vec, Edge::interior>>, compiled_for<Target, halfpel_sad9<Vec, Edge::top_left>>,
     compiled_for<Target, halfpel_sad9<Vec, Edge::top>>, compiled_for<Target, halfpel_sad9<Vec, Edge::top_right>>,
     compiled_for<Target, halfpel_sad9<Vec, Edge::left>>, compiled_for<Target, halfpel_sad9<Vec, Edge::right>>,
     compiled_for<Target, halfpel_sad9<Vec, Edge::bottom_left>>, compiled_for<Target, halfpel_sad9<Vec, Edge::bottom>>,
     compiled_for<Target, halfpel_sad9<Vec, Edge::bottom_right>>},
    compiled_for<Target, halfpel_sad9_store<Vec>>,
    compiled_for<Target, halfpel_sad_bidir<PairVec>>};

// SSSE3 has nothing that these need beyond SSE3. AVX2 measures two rows at once, and keeps the predictions two rows
// at a time; for the pairs it runs SSE3's instructions in their three-operand forms, which spare the copies between
// registers.
constexpr std::array members = {members_of<Mmx>, members_of<Sse2>, members_of<Sse3>, members_of<Sse3>,
                                members_of<Avx2, Sse3, Avx2>};

}  // namespace

const HalfpelKernels& halfpel_kernels(SimdLevel level) { return for_level(members, level); }

}  // namespace movra
