/*
 * Turns a picture into the bytes of the lossless copy and back, one plane at a time through the
 * two scratch planes, which each plane overwrites. Writing widens, takes differences and codes
 * them; reading undoes these steps in reverse. Nothing in the stream marks where a plane starts,
 * so both sides must use the same geometry and plane order.
 */
#include "encoder/input/lossless_file.h"

#include "encoder/input/lossless_groups.h"
#include "encoder/input/lossless_kernels.h"

namespace movra {

void lossless_write(LosslessWriter& writer, const Picture& picture, const Geometry& geometry, SimdLevel level) {
    const LosslessKernels& kernels = lossless_kernels(level);
    auto& [samples, residuals] = writer.planes;
    BitWriter& bits = writer.lossless_bit_buffer;
    bits.clear();
    for (int plane = 0; plane < plane_count; ++plane) {
        const int size = geometry.plane_size(plane);
        kernels.widen_bytes(picture[plane], samples.data(), size);
        kernels.lls_dpcm_forward(samples.data(), residuals.data(), geometry.plane_width(plane),
                                 geometry.plane_height(plane));
        lls_encode_groups(std::span(residuals).first(size), bits);
    }
    bits.align_bits();
    writer.records.write(bits.bytes());
}

void lossless_read(LosslessReader& reader, Picture& into, const Geometry& geometry, SimdLevel level) {
    const LosslessKernels& kernels = lossless_kernels(level);
    auto& [samples, residuals] = reader.planes;
    for (int plane = 0; plane < plane_count; ++plane) {
        const int size = geometry.plane_size(plane);
        lls_decode_groups(reader.records, std::span(residuals).first(size));
        kernels.lls_dpcm_inverse(residuals.data(), samples.data(), geometry.plane_width(plane),
                                 geometry.plane_height(plane));
        kernels.narrow_words(samples.data(), into[plane], size);
    }
    // The writer pads once per frame, not per plane, so the padding is skipped only here;
    // otherwise the next frame would start inside it.
    reader.records.align_bits();
}

}  // namespace movra
