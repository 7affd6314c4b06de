// Shares out what the VBV buffer really has for a GOP.
#include <numeric>

#include "encoder/rate/vbv.h"

namespace movra {
namespace {

// Successive pictures, and the bytes that they may have together. The buffer is at best full before the first of them,
// and has what enters until the last one leaves: a GOP keeps the model when it keeps all such budgets.
struct Budget {
    int64_t sum(std::span<const int> by_picture) const {
        return std::accumulate(by_picture.begin() + first, by_picture.begin() + end, int64_t{0});
    }

    size_t first, end;
    int64_t bytes;
};

// Those that prevent an underflow and leave `final_level` bits after the GOP's last refill.
std::vector<Budget> budgets_for(const VbvState& vbv, int header_bits, std::span<const int> refills, int final_level) {
    std::vector<Budget> budgets;
    for (size_t first = 0; first < refills.size(); ++first) {
        int64_t bits = first == 0 ? vbv.vbv_fullness - header_bits : vbv.vbv_size;
        for (size_t last = first; last < refills.size(); ++last) {
            bits -= picture_margin_bits;
            budgets.push_back({first, last + 1, bits / 8});
            bits += refills[last];
        }
        budgets.push_back({first, refills.size(), (bits - final_level) / 8});
    }
    return budgets;
}

// What the pictures from `first` up to `end` can get of what they ask for.
struct Share {
    size_t first, end;
    int64_t spare = 1, asked = 1;
};

Share smallest_share(std::span<const Budget> budgets, std::span<const int> limits, std::span<const int> requests) {
    Share smallest = {0, limits.size()};
    for (const Budget& budget : budgets) {
        const int64_t spare = std::max<int64_t>(budget.bytes - budget.sum(limits), 0), asked = budget.sum(requests);
        if (spare * smallest.asked < smallest.spare * asked) smallest = {budget.first, budget.end, spare, asked};
    }
    return smallest;
}

// Adds to the limits as much of the requests as the budgets allow. The pictures under the tightest budget all get the
// same share of theirs, then the others go on.
void grant(std::vector<int>& limits, std::vector<int> requests, std::span<const Budget> budgets) {
    while (std::ranges::any_of(requests, [](int bytes) { return bytes > 0; })) {
        const Share share = smallest_share(budgets, limits, requests);
        for (size_t i = share.first; i < share.end; ++i) {
            limits[i] += static_cast<int>(requests[i] * share.spare / share.asked);
            requests[i] = 0;
        }
    }
}

}  // namespace

std::vector<int> vbv_picture_limits(const VbvState& vbv, std::span<const PictureSize> gop, int header_bits,
                                    std::span<const int> refills) {
    // A picture of up to half of what enters in its time is not to blame for a low buffer, and may have little to shed.
    const int modest_bytes = std::min(vbv.vbv_bits_per_period, vbv.vbv_size) / 8 / 2;
    std::vector<int> modest_parts, large_parts;
    for (const PictureSize& picture : gop) {
        modest_parts.push_back(std::min(picture.bytes, modest_bytes));
        large_parts.push_back(picture.bytes - modest_parts.back());
    }

    std::vector<int> limits(gop.size());
    grant(limits, modest_parts, budgets_for(vbv, header_bits, refills, 0));
    const std::vector<Budget> budgets = budgets_for(vbv, header_bits, refills, vbv.vbv_critical_level);
    grant(limits, large_parts, budgets);
    // What is left goes to all alike: a picture grows when its references get coarser.
    grant(limits, std::vector(gop.size(), vbv.vbv_size / 8), budgets);
    return limits;
}

}  // namespace movra
