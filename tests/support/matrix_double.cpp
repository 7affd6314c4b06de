// An adaptive-matrix library that writes what it is told into the matrices, with some entries out of range.
#include <cstdint>

extern "C" [[gnu::visibility("default")]] void EXTMATRIX(int32_t* gop_ratio_index, int32_t* mean_luma, int16_t* intra,
                                                         int16_t* nonintra) {
    intra[0] = 99;
    intra[1] = -5;
    intra[2] = 1000;
    nonintra[1] = static_cast<int16_t>(*mean_luma);
    nonintra[2] += static_cast<int16_t>(*gop_ratio_index);
}
