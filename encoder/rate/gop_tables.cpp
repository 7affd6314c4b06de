#include "encoder/rate/gop_tables.h"

#include <algorithm>
#include <vector>

namespace movra {
namespace {

// A run is some B pictures and the anchor behind them. These are the lengths of a GOP's runs in display order: as few
// runs as the B count allows, and as equal as can be. A closed GOP's I picture is a run of its own.
std::vector<int> run_lengths(const GopDecision& decision) {
    const int pictures = decision.closed ? decision.length - 1 : decision.length;
    const int count = (pictures + decision.b_pictures) / (decision.b_pictures + 1);
    std::vector<int> runs;
    for (int run = 0; run < count; ++run) runs.push_back((pictures + run) / count);

    if (decision.closed) {
        runs.insert(runs.begin(), 1);
    } else if (decision.b_pictures < most_b_pictures) {
        std::ranges::reverse(runs);
    }
    return runs;
}

}  // namespace

GopTables build_gop_tables(const GopDecision& decision) {
    GopTables tables;
    if (decision.length < 1 || decision.length > longest_gop) return tables;
    if (decision.b_pictures < 0 || decision.b_pictures > most_b_pictures) return tables;

    const auto append = [&](PictureType type, int display_offset) {
        const int entry = decision.closed ? display_offset : tables.length;
        tables.gop_order[tables.length++] = entry + 1;
        tables.gop_type[entry] = type;
        tables.gop_display_offset[entry] = display_offset;
    };
    for (const int run_length : run_lengths(decision)) {
        const int first = tables.length, anchor = first + run_length - 1;
        append(first == 0 ? PictureType::i : PictureType::p, anchor);
        for (int offset = first; offset < anchor; ++offset) append(PictureType::b, offset);
    }
    return tables;
}

}  // namespace movra
