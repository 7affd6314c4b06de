// Holds one-pass VBR to its plan by moving the base quantiser from GOP to GOP.
#pragma once

#include <cstdint>

namespace movra {

struct OnePassSteering {
    explicit OnePassSteering(float fitted_quant) : vbr1_base_quant(fitted_quant), vbr1_reference_quant(fitted_quant) {}

    float vbr1_base_quant;       // of the next GOP
    float vbr1_reference_quant;  // to which it returns close to the plan
    int vbr1_under_run = 0;      // successive GOPs that ended below the plan
    int vbr1_over_run = 0;
};

// After every accepted GOP. `stream_bits`, headers included, and `planned_bytes` both reach to the GOP's last frame;
// `frames_left` still includes the GOP.
void vbr1_adjust_quant(OnePassSteering& steering, int64_t stream_bits, int64_t planned_bytes, int frames_left,
                       int bitrate);

}  // namespace movra
