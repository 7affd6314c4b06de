#include "encoder/rate/picture_limits.h"

#include "encoder/base/numbers.h"

namespace movra {
namespace {

constexpr int no_picture_limit = 9'999'999;

struct WeightFactors {
    float i, p, b;
};

// By gop_ratio_index; the last row holds for all higher ones.
constexpr std::array<WeightFactors, 8> weight_factor_table = {{
    {1.1f, 1.8f, 0.4f},
    {1.1f, 1.5f, 0.5f},
    {1.1f, 1.25f, 0.6f},
    {1.1f, 1.2f, 0.75f},
    {1.1f, 1.15f, 0.9f},
    {1.1f, 1.15f, 1.0f},
    {1.1f, 1.15f, 1.08f},
    {1.1f, 1.15f, 1.1f},
}};

// A P picture that outweighs the anchor before it by this much is weighted like an I picture,
constexpr float outweighing_ratio = 2.5f;
// and a P picture so outweighed gains this much.
constexpr float outweighed_gain = 1.6f;

// A GOP planned at this many times its first-pass size or more codes at a step far finer than the first pass's.
constexpr float far_finer_growth = 2;

// A place in the window; an empty one has no type.
struct Member {
    int number = 0;
    PictureType type = PictureType::none;
    int weight = 0;
    bool far_finer = false;  // its GOP is planned far finer than the first pass coded it
};

struct Window {
    Member previous_anchor, anchor, b_picture;
};

void enter(Window& window, int number, PictureSize picture, const WeightFactors& factors, bool far_finer) {
    const auto weighted = [&](float factor) {
        return Member{number, picture.type, truncated(picture.bytes * factor), far_finer};
    };
    if (picture.type == PictureType::b) {
        window.b_picture = weighted(factors.b);
        return;
    }

    window = {window.anchor, weighted(picture.type == PictureType::i ? factors.i : factors.p), {}};
    Member& previous = window.previous_anchor;
    if (picture.type == PictureType::p && window.anchor.weight > outweighing_ratio * previous.weight) {
        window.anchor = weighted(factors.i);
        if (previous.type == PictureType::p) previous.weight = truncated(outweighed_gain * previous.weight);
    }
}

// The shares follow the first pass's proportions, which a second pass far finer doesn't keep: under light noise a P
// picture that was a fifth of its I picture grows about three times as much as the I picture does, and a share of the
// first pass's proportions would code it far coarser than its GOP. There no share is less than a third of the buffer,
// as three pictures of a third each fit it together; where the window's pictures grow beyond, the VBV check codes them
// again.
void share_buffer(const Window& window, int vbv_bytes, std::vector<int>& limits) {
    const int total_weight = window.previous_anchor.weight + window.anchor.weight + window.b_picture.weight;
    if (total_weight == 0) return;

    const float bytes_per_weight = static_cast<float>(vbv_bytes) / total_weight;
    for (const Member& member : {window.previous_anchor, window.anchor, window.b_picture}) {
        if (member.type == PictureType::none) continue;
        const int share = truncated(member.weight * bytes_per_weight);
        limits[member.number] =
            std::min(limits[member.number], member.far_finer ? std::max(share, vbv_bytes / 3) : share);
    }
}

}  // namespace

std::vector<int> limit_picture_bits(const FirstPassSizes& sizes, MpegLevel level,
                                    std::span<const int64_t> planned_bits_cum) {
    std::vector<int> limits(sizes.picture_size_log.size(), no_picture_limit);
    Window window;
    int number = 0;
    for (size_t index = 0; index < sizes.gops.size(); ++index) {
        const GopSize& gop = sizes.gops[index];
        const size_t row = std::min<size_t>(gop.gop_ratio_index, weight_factor_table.size()) - 1;
        const int64_t planned = planned_bits_cum[index] - (index > 0 ? planned_bits_cum[index - 1] : 0);
        const bool far_finer = gop.gop_pass1_bits > 0 && planned >= far_finer_growth * gop.gop_pass1_bits;
        for (const int end = number + gop.gop_frame_count; number < end; ++number) {
            enter(window, number, sizes.picture_size_log[number], weight_factor_table[row], far_finer);
            share_buffer(window, level_vbv_bytes(level), limits);
        }
    }
    return limits;
}

}  // namespace movra
