// What the display shows of a running GOP loop.
#pragma once

#include <string>

#include "encoder/passes/pass.h"

namespace movra {

// Names the pass, and shows the number of its frames.
void show_pass_start(const Pass& pass, const std::string& label, bool checks_buffer);

void show_time(Display& display, Control control, double seconds);

// The loop's stopwatch, read at the start of every GOP.
struct Progress {
    explicit Progress(const RunControl& control) : start(control.encode_clock()) {}

    double start;
    double clock = 0;
    bool second_changed = false;  // the display is refreshed once a second
    double current_fps = 0;
    int time_left = 0;
};

void time_gop_start(Progress& progress, const Pass& pass, int gop_length);

// After the GOP has been counted.
void show_progress(const Progress& progress, const Pass& pass, const Gop& gop);

}  // namespace movra
