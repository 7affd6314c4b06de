// One PAL picture of each type in each profile, motion estimation included, on one thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "bench/pictures.h"
#include "encoder/coding/picture_coder.h"

namespace movra {
namespace {

// A drifting texture with a little grain.
RingSlot source_picture(const Geometry& geometry, int time) {
    RingSlot slot(geometry);
    std::minstd_rand grain(time + 1);
    for (int plane = 0; plane < plane_count; ++plane) {
        const int width = geometry.plane_width(plane);
        const float scale = plane ? 2 : 1, contrast = plane ? 12 : 50;
        for (int i = 0; i < geometry.plane_size(plane); ++i) {
            const float x = i % width * scale + 1.7f * time, y = i / width * scale + 0.6f * time;
            slot.planes[plane][i] =
                126 + contrast * std::sin(x * x / 3000 + y / 17) * std::cos(y * y / 4000) + grain() % 5;
        }
    }
    return slot;
}

void picture(benchmark::State& state) {
    EncSettings settings;
    settings.geometry = pal;
    settings.simd_level = detect_simd_level();
    settings.encoder_profile = static_cast<EncoderProfile>(state.range(1));
    settings.rate_mode = RateMode::constant_quantiser;  // the one pass writes
    Workers workers(0);
    const CodingSetup setup = {
        settings, {.writing_pass_flag = true}, workers, Quantisers({}, settings.encoder_profile)};

    const RingSlot sources[] = {source_picture(settings.geometry, 0), source_picture(settings.geometry, 3),
                                source_picture(settings.geometry, 1)};
    std::vector<ThreadContext> contexts(3, ThreadContext(settings.geometry));
    const auto code = [&](int type) {
        PictureJob job = {.source = &sources[type - 1],
                          .context = &contexts[type - 1],
                          .forward = &contexts[0],
                          .backward = &contexts[1],
                          .type = static_cast<PictureType>(type),
                          .quantiser_x1000 = 4000};
        code_picture(setup, job);
    };
    const int type = state.range(0);
    for (int reference = 1; reference < type; ++reference) code(reference);
    for (auto _ : state) code(type);
    state.counters["bytes"] = contexts[type - 1].picture_bytes();
}
BENCHMARK(picture)->ArgNames({"type", "profile"})->ArgsProduct({{1, 2, 3}, {1, 2, 4}})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace movra
