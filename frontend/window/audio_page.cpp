// The page "Audio", which adds the work on the sound to the batch.
#include "frontend/window/form.h"

namespace zorbel {
namespace {

// Ticking the own box clears the other and locks it; clearing the own box unlocks the other again.
// As each handler passes the pair the other way round, the two can't both be ticked by hand.
void exclude(const QCheckBox* own, QCheckBox* other) {
    uncheck({other});
    other->setEnabled(!own->isChecked());
}

}  // namespace

QLayout* TForm1::audio_page() {
    bind({{Button21, &TForm1::Button21Click},
          {Button23, &TForm1::Button23Click},
          {Button25, &TForm1::Button25Click},
          {Button26, &TForm1::Button26Click},
          {Button38, &TForm1::Button38Click},
          {CheckBox20, &TForm1::CheckBox20Click},
          {CheckBox21, &TForm1::CheckBox21Click}});
    QGroupBox* ac3 = group("AC3", grid({{grow(ComboBox3), grow(Button25)}, {Button21, Button26}}));
    QGroupBox* wav =
        group("Export wav to use in External Audio Program", grid({{grow(CheckBox20)}, {CheckBox21, Button38}}));
    return column({
        heading("This Page is Optional"),
        note(
            R"(When you are done here, go to the page "Process Log, Start Batch" and click "Start Your Batch Process".)"),
        group("Output", row({Button23, grow(Edit15), label("SSRC Dithers"), ComboBox4})),
        row({grow(ac3), grow(wav)}),
        grow(group("Your Batch File Continued", column({ListBox5}))),
    });
}

// The directories and both combo boxes are read at the click, so lines appended earlier keep the
// values of their time. Each job gets both options, and fill_line ignores those that its patterns
// don't name.
void TForm1::append_audio_lines(AudioJob job) {
    append(ListBox5, audio_lines(directories(), {.dither = text(ComboBox4), .bitrate = text(ComboBox3)}, job));
}

void TForm1::Button23Click() { choose_directory_into(Edit15); }
void TForm1::Button21Click() { append_audio_lines(AudioJob::stereo_ac3); }
void TForm1::Button25Click() { append_audio_lines(AudioJob::upmix_ac3); }
void TForm1::Button26Click() { append_audio_lines(AudioJob::surround_ac3); }

// exclude leaves at most one box ticked, so a click appends one job, or nothing when both are
// clear.
void TForm1::Button38Click() {
    if (CheckBox20->isChecked()) append_audio_lines(AudioJob::export_resampled);
    if (CheckBox21->isChecked()) append_audio_lines(AudioJob::export_plain);
}

// The box that was clicked goes first, as its state decides whether the other is locked.
void TForm1::CheckBox20Click() { exclude(CheckBox20, CheckBox21); }
void TForm1::CheckBox21Click() { exclude(CheckBox21, CheckBox20); }

}  // namespace zorbel
