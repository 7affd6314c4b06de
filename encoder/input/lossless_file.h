// The lossless copy of the source: the first pass writes it, so that the second need not run the script again.
// It is one bit stream of frames, each the group codes of its three planes' differences, padded to a whole byte.
// A write or read that fails throws a Failure.
#pragma once

#include <vector>

#include "encoder/base/planes.h"
#include "encoder/base/record_stream.h"
#include "encoder/base/simd_level.h"

namespace movra {

inline constexpr size_t lossless_record_size = 65536;

// The working storage for one plane at a time.
struct LosslessPlanes {
    explicit LosslessPlanes(const Geometry& geometry)
        : lls_sample_plane(geometry.luma_size), lls_residual_plane(geometry.luma_size) {}

    std::vector<int16_t> lls_sample_plane;
    std::vector<int16_t> lls_residual_plane;
};

struct LosslessWriter {
    LosslessWriter(platform::RecordFile& file, const Geometry& geometry)
        : records(file, lossless_record_size, StatusCode::lossless_write_failed), planes(geometry) {}

    RecordWriter records;
    LosslessPlanes planes;
    BitWriter lossless_bit_buffer;
};

struct LosslessReader {
    LosslessReader(const platform::RecordFile& file, const Geometry& geometry)
        : records(file, lossless_record_size, StatusCode::lossless_read_failed), planes(geometry) {}

    RecordReader records;
    LosslessPlanes planes;
};

void lossless_write(LosslessWriter& writer, const Picture& picture, const Geometry& geometry, SimdLevel level);
void lossless_read(LosslessReader& reader, Picture& into, const Geometry& geometry, SimdLevel level);

}  // namespace movra
