// The group "Advanced Avisynth Filters" of the first page: the optional rows of the scripts.
#include "frontend/window/form.h"

namespace zorbel {

QGroupBox* TForm1::filter_panel() {
    bind({{Button7, &TForm1::Button7Click},
          {Button27, &TForm1::Button27Click},
          {Button42, &TForm1::Button42Click},
          {Button43, &TForm1::Button43Click},
          {Button44, &TForm1::Button44Click},
          {CheckBox22, &TForm1::CheckBox22Click},
          {CheckBox23, &TForm1::CheckBox23Click},
          {CheckBox24, &TForm1::CheckBox24Click}});
    QLayout* parameters = grid({{label("threshold"), Edit18, label("mask"), grow(ComboBox8)},
                                {label("strength"), Edit19, label("highq"), ComboBox9}});
    // Button and box share one cell by way of row(), so that the boxes without a button can start
    // at the left edge.
    QLayout* custom = grid({{row({Button42, Edit24})},
                            {row({Button43, Edit25})},
                            {row({Button44, Edit26})},
                            {Edit27},
                            {Edit28},
                            {Edit29},
                            {Edit30}});
    QTabWidget* PageControl2 = page_control({
        {"deNoise", column({ComboBox2, CheckBox22, CheckBox23, CheckBox24, space(), Button7})},
        {"Sharpen", column({ComboBox6, ComboBox7, parameters, note("Choose both LoadPlugin and Msharpen to sharpen."),
                            space(), Button27})},
        {"ReInterpolate",
         column({ComboBox11, ComboBox10,
                 note("Restores the chroma of NTSC DV. Load the plugin and activate the filter."), space()})},
        {"Custom", column({custom, space()})},
    });
    return group("Advanced Avisynth Filters", column({PageControl2}));
}

// The first checked box wins, in the order 22, 23, 24. The handlers below keep a second one from
// being checked by hand, so the order matters only if code checks several.
FilterMode TForm1::filter_mode() const {
    if (CheckBox22->isChecked()) return FilterMode::Progressive;
    if (CheckBox23->isChecked()) return FilterMode::InterlacedTff;
    if (CheckBox24->isChecked()) return FilterMode::InterlacedBff;
    return FilterMode::None;
}

// A checked box disables the other two and doesn't clear them, so the user has to clear it before
// picking another mode. Checking CheckBox22 disables 23 and 24, and clearing it enables both
// again.
void TForm1::CheckBox22Click() { set_enabled({CheckBox23, CheckBox24}, !CheckBox22->isChecked()); }
void TForm1::CheckBox23Click() { set_enabled({CheckBox22, CheckBox24}, !CheckBox23->isChecked()); }
void TForm1::CheckBox24Click() { set_enabled({CheckBox23, CheckBox22}, !CheckBox24->isChecked()); }

void TForm1::Button7Click() { show_message(this, denoise_help()); }
void TForm1::Button27Click() { show_message(this, sharpen_help()); }

// The box gets a whole script line in place of what it held: choosing /p/x.dll gives
// LoadPlugin("/p/x.dll"). A cancel leaves the box alone. The three buttons below share
// OpenDialog4, so each starts at the file last confirmed through any of them.
void TForm1::pick_plugin(QLineEdit* box) {
    if (const auto file = OpenDialog4.Execute(this)) set_text(box, "LoadPlugin(\"" + *file + "\")");
}

void TForm1::Button42Click() { pick_plugin(Edit24); }
void TForm1::Button43Click() { pick_plugin(Edit25); }
void TForm1::Button44Click() { pick_plugin(Edit26); }

}  // namespace zorbel
