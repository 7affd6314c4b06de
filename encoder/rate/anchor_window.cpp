/*
 * Slides a window of two anchors and a B picture over a GOP in coding order and shrinks its sizes
 * wherever they exceed the buffer together. Shrunk sizes stay in the window, so later windows
 * build on them. The carried anchor changes only through the separate commit, so a GOP can be
 * tried repeatedly from the same start.
 */
#include "encoder/rate/anchor_window.h"

#include "encoder/base/numbers.h"

namespace movra {
namespace {

using enum PictureType;

// How a window with these anchors shrinks, step by step, until it fits. Windows without a rule are left alone.
struct ShrinkRule {
    PictureType older_type, newer_type;
    bool with_b_picture;
    float older_factor, newer_factor, b_factor;
    bool limits_older;
};

// clang-format off
constexpr ShrinkRule shrink_rules[] = {
    {i, p, false, 0.98f, 0.99f, 1,      true},
    {i, p, true,  0.98f, 0.99f, 0.995f, true},
    {p, i, true,  1,     0.98f, 0.99f,  false},  // that P picture belongs to the GOP before, and is written
    {p, p, false, 0.99f, 0.99f, 1,      true},
    {p, p, true,  0.99f, 0.99f, 0.995f, false},
};
// clang-format on

struct Member {
    PictureSize size = {0, none};
    size_t position = 0;  // in the GOP
};

struct Window {
    int bytes() const { return older.size.bytes + newer.size.bytes + b_picture.size.bytes; }
    bool has_b_picture() const { return b_picture.size.type == b; }

    Member older, newer, b_picture;
};

const ShrinkRule* rule_for(const Window& window) {
    for (const ShrinkRule& rule : shrink_rules) {
        if (rule.older_type == window.older.size.type && rule.newer_type == window.newer.size.type &&
            rule.with_b_picture == window.has_b_picture()) {
            return &rule;
        }
    }
    return nullptr;
}

// Whether the window had to be shrunk and could be.
bool shrink(Window& window, int vbv_bytes, std::vector<int>& limits) {
    const ShrinkRule* rule = rule_for(window);
    if (!rule || window.bytes() <= vbv_bytes) return false;
    // A factor of 1 never shrinks the older anchor. If that alone exceeds the buffer, the loop
    // below could not end.
    if (rule->older_factor == 1 && window.older.size.bytes >= vbv_bytes) return false;

    const auto scale = [](Member& member, float factor) { member.size.bytes = truncated(member.size.bytes * factor); };
    while (window.bytes() > vbv_bytes) {
        scale(window.older, rule->older_factor);
        scale(window.newer, rule->newer_factor);
        scale(window.b_picture, rule->b_factor);
    }

    const auto limit = [&](const Member& member) { limits[member.position] = member.size.bytes; };
    if (rule->limits_older) limit(window.older);
    limit(window.newer);
    if (rule->with_b_picture) limit(window.b_picture);
    return true;
}

}  // namespace

std::optional<std::vector<int>> anchor_window_limits(const AnchorWindow& before, std::span<const PictureSize> gop,
                                                     int vbv_bytes) {
    Window window = {{}, {before.last_anchor}, {}};
    std::vector<int> limits;
    bool adjusted = false;
    for (const PictureSize& picture : gop) {
        const Member entering = {picture, limits.size()};
        limits.push_back(picture.bytes);
        // A B picture replaces the one before it and keeps both anchors; an anchor pushes out the
        // older one and clears the B picture.
        window = picture.type == b ? Window{window.older, window.newer, entering} : Window{window.newer, entering, {}};
        // The operator doesn't short-circuit, so windows after the first shrunk one are still
        // checked.
        adjusted |= shrink(window, vbv_bytes, limits);
    }
    return adjusted ? std::optional(limits) : std::nullopt;
}

void commit_anchor_window(AnchorWindow& window, std::span<const PictureSize> gop) {
    for (const PictureSize& picture : gop) {
        if (picture.type != b) window.last_anchor = picture;
    }
}

}  // namespace movra
