// One PAL picture of each type in each profile, motion estimation included, on one thread; a B picture as the first
// of two passes counts it; and a P picture's bands on several.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "bench/pictures.h"
#include "encoder/coding/picture_coder.h"
#include "encoder/input/analysis.h"

namespace movra {
namespace {

// A drifting texture with a little grain, analysed as the intake would.
RingSlot source_picture(const EncSettings& settings, int time) {
    const Geometry& geometry = settings.geometry;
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
    analyse_picture(slot, slot.planes, settings);
    return slot;
}

void code_pictures(benchmark::State& state, RateMode mode, PassFlags pass) {
    EncSettings settings;
    settings.geometry = pal;
    settings.simd_level = detect_simd_level();
    settings.encoder_profile = static_cast<EncoderProfile>(state.range(1));
    settings.rate_mode = mode;
    Workers workers(0);
    const CodingSetup setup = {settings, pass, workers, Quantisers({}, settings.encoder_profile)};

    const RingSlot sources[] = {source_picture(settings, 0), source_picture(settings, 3), source_picture(settings, 1)};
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

void picture(benchmark::State& state) {
    code_pictures(state, RateMode::constant_quantiser, {.writing_pass_flag = true});  // the one pass writes
}
BENCHMARK(picture)->ArgNames({"type", "profile"})->ArgsProduct({{1, 2, 3}, {1, 2, 4}})->Unit(benchmark::kMicrosecond);

void first_pass_picture(benchmark::State& state) {
    code_pictures(state, RateMode::two_pass_vbr, {.side_info_flag = true});
}
BENCHMARK(first_pass_picture)
    ->ArgNames({"type", "profile"})
    ->ArgsProduct({{3}, {1, 2, 4}})
    ->Unit(benchmark::kMicrosecond);

// The bands of a P picture of profile normal, its vectors found, in processor time of the whole process: on one
// thread, and shared with `threads` more. With `handed_over`, the main thread writes the reference again before each
// coding, so that the bands' threads read it from another core's cache, as in a run. With `sleep`, the coding thread
// sleeps that many microseconds before each coding, as a thread does between the batches that it is woken for.
void p_picture_bands(benchmark::State& state) {
    EncSettings settings;
    settings.geometry = pal;
    settings.simd_level = detect_simd_level();
    settings.rate_mode = RateMode::constant_quantiser;
    Workers workers(static_cast<int>(state.range(0)));
    const bool handed_over = state.range(1);
    const std::chrono::microseconds sleep(state.range(2));
    const CodingSetup setup = {
        settings, {.writing_pass_flag = true}, workers, Quantisers({}, settings.encoder_profile)};

    const RingSlot sources[] = {source_picture(settings, 0), source_picture(settings, 3)};
    std::vector<ThreadContext> contexts(2, ThreadContext(settings.geometry));
    PictureJob job = {.source = &sources[0], .context = &contexts[0], .type = PictureType::i, .quantiser_x1000 = 4000};
    code_picture(setup, job);
    const Picture reference = contexts[0].recon_planes;
    job = {.source = &sources[1],
           .context = &contexts[1],
           .forward = &contexts[0],
           .type = PictureType::p,
           .quantiser_x1000 = 4000};
    code_picture(setup, job);
    job.first_attempt = false;  // keeps the vectors
    for (auto _ : state) {
        state.PauseTiming();
        if (handed_over) contexts[0].recon_planes = reference;
        if (sleep.count()) std::this_thread::sleep_for(sleep);
        state.ResumeTiming();
        code_picture(setup, job);
    }
    state.counters["bytes"] = contexts[1].picture_bytes();
}
BENCHMARK(p_picture_bands)
    ->ArgNames({"threads", "handed_over", "sleep"})
    ->Args({0, 0, 0})
    ->Args({7, 0, 0})
    ->Args({0, 1, 0})
    ->Args({7, 1, 0})
    ->Args({0, 0, 100})
    ->Args({0, 0, 1000})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace movra
