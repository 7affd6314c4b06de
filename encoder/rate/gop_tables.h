// The structure of a GOP: the type of each picture, and its place in coding and in display order.
#pragma once

#include <array>

#include "encoder/base/gop_decision.h"
#include "encoder/base/mpeg2.h"

namespace movra {

// As the pass database stores them. gop_order names, counting from 1, the entry of the other two tables that describes
// each coded picture. Those two are in display order for a closed GOP and in coding order for an open one.
struct GopTables {
    // Of the i-th coded picture, from 0.
    PictureType type(int i) const { return gop_type[gop_order[i] - 1]; }
    int display_offset(int i) const { return gop_display_offset[gop_order[i] - 1]; }

    bool operator==(const GopTables&) const = default;

    int length = 0;  // the entries beyond it are zero
    std::array<int, longest_gop> gop_order{};
    std::array<PictureType, longest_gop> gop_type{};
    std::array<int, longest_gop> gop_display_offset{};
};

// A length outside 1..36 or a B count outside 0..3 gives empty tables.
GopTables build_gop_tables(const GopDecision& decision);

}  // namespace movra
