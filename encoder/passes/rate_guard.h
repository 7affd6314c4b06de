// Codes a GOP again and again until it keeps the maximum bitrate and the VBV buffer.
#pragma once

#include <optional>
#include <vector>

#include "encoder/coding/picture_coder.h"
#include "encoder/passes/pass.h"
#include "encoder/rate/anchor_window.h"
#include "encoder/rate/gop_aim.h"
#include "encoder/rate/overshoot.h"
#include "encoder/rate/vbv.h"

namespace movra {

// Lasts for a pass.
struct RateGuard {
    // The second pass brings the byte limits of its plan; the single-pass modes have the window instead.
    explicit RateGuard(const EncSettings& settings, std::vector<int> planned_limits = {})
        : vbv(settings), picture_limit_table(std::move(planned_limits)) {}

    bool single_pass() const { return picture_limit_table.empty(); }

    VbvState vbv;
    AnchorWindow window;
    std::vector<int> picture_limit_table;
    std::optional<GopAim> gop_aim;  // in the second pass: what the stream's size needs of the GOP
    bool underflow_reported = false;
};

// Always ends: when the checks have used up their requests, a last coding gets only the bytes that the buffer has.
void code_gop_within_limits(Pass& pass, RateGuard& guard, const CodingSetup& setup, Gop& gop);

}  // namespace movra
