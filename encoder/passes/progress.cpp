/*
 * Turns a pass's counters into the texts and bars of the display, and keeps the stopwatch figures
 * behind them. time_gop_start stores the elapsed time, the speed and the time left in Progress;
 * show_progress only reads them, so the GOP has to be timed first.
 */
#include "encoder/passes/progress.h"

#include <algorithm>
#include <utility>

#include "encoder/base/fields.h"
#include "encoder/base/numbers.h"

namespace movra {
namespace {

void show_counts(Display& display, const PassStatistics& statistics, const Gop& gop) {
    display.set_text(Control::frames, integer_text(statistics.frames_coded));
    display.set_text(Control::i_frames, integer_text(statistics.pictures_of(PictureType::i)));
    display.set_text(Control::p_frames, integer_text(statistics.pictures_of(PictureType::p)));
    display.set_text(Control::b_frames, integer_text(statistics.pictures_of(PictureType::b)));
    // The decision's number is shown only if some job really is a B picture; otherwise a dash.
    const bool has_b_pictures = std::ranges::count(gop.jobs, PictureType::b, &PictureJob::type) > 0;
    display.set_text(Control::gop_length, integer_text(gop.length()));
    display.set_text(Control::gop_b_pictures, has_b_pictures ? integer_text(gop.decision.b_pictures) : "-");
    display.set_text(Control::gop_closed, gop.decision.closed ? "closed" : "open");
}

void show_percentage(Display& display, int percent) {
    display.set_bar(Control::progress_bar, percent);
    display.set_text(Control::percentage, integer_text(percent, 3) + "%");
    display.set_title_prefix(integer_field(percent, 3) + "%  ");
}

void show_rates(Display& display, const PassStatistics& statistics, double frame_rate, const PictureQuants& quants) {
    display.set_text(Control::current_bitrate, integer_text(statistics.gop_bitrate / 1000));
    display.set_text(Control::minimum_bitrate, integer_text(statistics.minimum_bitrate / 1000));
    display.set_text(Control::maximum_bitrate, integer_text(statistics.maximum_bitrate / 1000));
    display.set_text(Control::average_bitrate, integer_text(statistics.average_bitrate(frame_rate)));
    // In the second pass, a raise that the VBV check asked for is not in these: the guard writes
    // it back to the GOP's quantisers only in the single-pass modes.
    display.set_text(Control::status_line, "Q:   I" + fixed_field(quants.q_i, 5, 2) + "   P" +
                                               fixed_field(quants.q_p, 5, 2) + "   B" + fixed_field(quants.q_b, 5, 2));
}

}  // namespace

void show_pass_start(const Pass& pass, const std::string& label, bool checks_buffer) {
    Display& display = pass.display;
    // A later pass keeps the prefix that the title has until its first show_percentage.
    if (pass.flags.current_pass == 1) display.set_title_prefix("   %  ");
    display.set_text(Control::pass_label, label);
    display.set_text(Control::statistics_caption,
                     " encoding statistics pass " + std::to_string(pass.flags.current_pass));
    display.set_text(Control::frame_count, integer_text(pass.settings.frames_to_encode()) + "  frames");
    display.set_bar(Control::progress_bar, 0);
    display.enable_show_buffer(checks_buffer && !pass.settings.novbv_flag);
}

void show_time(Display& display, Control control, double seconds) {
    display.set_text(control, left_adjusted(format_hms(nint(seconds))));
}

void time_gop_start(Progress& progress, const Pass& pass, int gop_length) {
    const double previous = std::exchange(progress.clock, pass.session.control.encode_clock() - progress.start);
    const int frames_coded = pass.statistics.frames_coded;
    // Compares rounded seconds, not a full second's distance: going from 9.4 to 9.6 counts as a
    // change.
    progress.second_changed = nint(progress.clock) != nint(previous);
    // 12 frames in 0.5 s give 24. Without the test, two equal clock readings would divide by zero.
    progress.current_fps = progress.clock > previous ? gop_length / (progress.clock - previous) : 0;
    // Assumes the average pace so far: 100 frames in 20 s with 300 left give 60 s. It stays 0
    // until a frame has been counted.
    progress.time_left = frames_coded > 0 ? nint(pass.frames_left() * progress.clock / frames_coded) : 0;
}

void show_progress(const Progress& progress, const Pass& pass, const Gop& gop) {
    // The end of the pass is let through even within the same second, or the display would stop
    // short of the final counts.
    if (!progress.second_changed && pass.frames_left() > 0) return;
    Display& display = pass.display;
    const PassStatistics& statistics = pass.statistics;
    show_time(display, Control::time_left, progress.time_left);
    show_time(display, Control::time_used, progress.clock);
    display.set_text(Control::current_fps, fixed_text(progress.current_fps, 6, 1));
    display.set_text(Control::average_fps,
                     fixed_text(progress.clock > 0 ? statistics.frames_coded / progress.clock : 0, 6, 1));
    show_counts(display, statistics, gop);
    show_percentage(display, nint(100.0 * statistics.frames_coded / pass.settings.frames_to_encode()));
    if (pass.flags.writing_pass_flag) show_rates(display, statistics, pass.settings.frame_rate, gop.quants);
    // Skipped when only the end of the pass forced the refresh. The picture is the last in coding
    // order, so the GOP must not be empty.
    if (progress.second_changed) display.preview(gop.jobs.back().source->planes, pass.settings.geometry);
}

}  // namespace movra
