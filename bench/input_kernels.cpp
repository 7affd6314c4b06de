// What the intake spends on one PAL frame, step by step.
#include <cstring>
#include <filesystem>

#include "bench/levels.h"
#include "bench/pictures.h"
#include "encoder/input/analysis.h"
#include "encoder/input/lossless_file.h"
#include "encoder/input/streamed_copy.h"
#include "encoder/input/yuy2_kernels.h"

namespace movra {
namespace {

// Its differences fall into the classes of the lossless code as unpredictably as those of a film do.
Picture grain() {
    Picture picture = noise();
    for (int plane = 0; plane < plane_count; ++plane) {
        for (int i = 0; i < pal.plane_size(plane); ++i) picture[plane][i] = 128 >> picture[plane][i] % 32;
    }
    return picture;
}

void analyse_picture(benchmark::State& state) {
    EncSettings settings;
    settings.geometry = pal;
    settings.simd_level = level_of(state);
    RingSlot slot(pal);
    slot.planes = noise();
    const Picture previous = grain();
    for (auto _ : state) analyse_picture(slot, previous, settings);
}

// A frame copied into a slot that has left the caches, as the intake writes a GOP ahead of the coding: row by row as
// the frame server copies it (0), or with streamed stores (1).
void copy_frame_into_slot(benchmark::State& state) {
    const Picture frame = noise();
    std::vector<Picture> slots(64, Picture(pal));
    size_t next = 0;
    for (auto _ : state) {
        Picture& slot = slots[next++ % slots.size()];
        for (int plane = 0; plane < plane_count; ++plane) {
            const int width = pal.plane_width(plane), height = pal.plane_height(plane);
            if (state.range(0)) {
                copy_rows_streamed(slot[plane], width, frame[plane], width, width, height);
            } else {
                for (int row = 0; row < height; ++row)
                    std::memcpy(slot[plane] + row * width, frame[plane] + row * width, width);
            }
        }
        benchmark::ClobberMemory();
    }
}

void yuy2_to_420_progressive(benchmark::State& state) {
    const auto kernel = yuy2_kernels(level_of(state)).yuy2_to_420_progressive;
    const std::vector<uint8_t> packed(2 * pal.luma_size);
    Picture picture(pal);
    for (auto _ : state) kernel(packed.data(), picture, pal);
}

void lossless_write(benchmark::State& state) {
    platform::RecordFile file;
    file.create("/dev/null");
    LosslessWriter writer(file, pal);
    const Picture picture = grain();
    for (auto _ : state) lossless_write(writer, picture, pal, level_of(state));
}

void lossless_read(benchmark::State& state) {
    platform::RecordFile file;
    if (!file.create_temporary(std::filesystem::temp_directory_path() / "movra_bench.lls"))
        return state.SkipWithError("can't create the lossless file");
    Picture picture = grain();
    LosslessWriter writer(file, pal);
    for (int64_t frame = 0; frame < state.max_iterations; ++frame)
        lossless_write(writer, picture, pal, level_of(state));
    writer.records.flush_twice();
    LosslessReader reader(file, pal);
    for (auto _ : state) lossless_read(reader, picture, pal, level_of(state));
}

BENCHMARK(analyse_picture)->Apply(each_level_to_avx2);
BENCHMARK(copy_frame_into_slot)->Arg(0)->Arg(1);
BENCHMARK(yuy2_to_420_progressive)->Apply(each_level);
BENCHMARK(lossless_write)->Apply(each_level);
BENCHMARK(lossless_read)->Apply(each_level)->Iterations(100);

}  // namespace
}  // namespace movra
