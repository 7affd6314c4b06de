// A source picture, two references of noise, and the job to predict the one from the others.
#pragma once

#include "encoder/base/settings.h"
#include "tests/encoder/fixtures.h"
#include "tests/encoder/motion/samples.h"

namespace movra {

struct Scene {
    Scene(const Geometry& size, PictureType type) : geometry(size) {
        settings.geometry = geometry;
        settings.simd_level = detect_simd_level();
        job.type = type;
        for (Picture* picture : {&source.planes, &forward.recon_planes, &backward.recon_planes}) {
            *picture = noise_picture(geometry, random);
        }
    }
    Scene(const Scene&) = delete;

    const Geometry geometry;
    std::mt19937 random{1};
    EncSettings settings;
    RingSlot source{geometry};
    ThreadContext context{geometry}, forward{geometry}, backward{geometry};
    PictureJob job = {.source = &source, .context = &context, .forward = &forward, .backward = &backward};
};

}  // namespace movra
