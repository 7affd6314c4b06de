// The group "Avisynth Script Creator" of the first page: the target size, and the generation of the scripts.
#include "frontend/window/form.h"

namespace zorbel {

// The handlers bound here walk through RadioButton12to29, which size_buttons() fills before the
// panel is returned. The buttons therefore exist by the time a click can arrive.
QGroupBox* TForm1::script_panel() {
    bind({{Button34, &TForm1::Button34Click},
          {CheckBox16, &TForm1::CheckBox16Click},
          {CheckBox17, &TForm1::CheckBox17Click},
          {CheckBox19, &TForm1::CheckBox19Click}});
    QLayout* options = grid({{label("Source files"), grow(row({grow(ComboBox13), grow(ComboBox12, 2)}))},
                             {label("Conversion"), ComboBox5}});
    return group("Avisynth Script Creator", column({size_buttons(), options, Button34, grow(ListBox3)}));
}

// Below the three boxes, NTSC above PAL. The three levels of a frame size share one place.
QLayout* TForm1::size_buttons() {
    constexpr int columns = 3;
    QGridLayout* layout = grid({{grow(CheckBox19), grow(CheckBox16), grow(CheckBox17)}});
    for (size_t i = 0; i < ResizeTable.size(); ++i) {
        // The index wraps around once per level, so ResizeTable must list the sizes of each level
        // in the order of frame_sizes.
        const int size = i % frame_sizes.size();
        RadioButton12to29[i] = radio_button(frame_sizes[size].caption, frame_sizes[size].hint);
        // The buttons of the two overscan levels start hidden, and switch_overscan() brings them
        // up in the same cells.
        if (ResizeTable[i].level != OverscanLevel::None) RadioButton12to29[i]->hide();
        // Row 0 belongs to the three boxes. Size 4, for instance, goes to row 1 + 4 / 3 = 2 and
        // column 4 % 3 = 1.
        layout->addWidget(RadioButton12to29[i], 1 + size / columns, size % columns);
    }
    return layout;
}

// A button that is checked counts, even while it is hidden.
std::vector<ResizeTarget> TForm1::resize_targets() const {
    std::vector<ResizeTarget> targets;
    for (size_t i = 0; i < ResizeTable.size(); ++i) {
        if (RadioButton12to29[i]->isChecked()) targets.push_back(ResizeTable[i]);
    }
    // An empty target stands for the box that rules out resizing. With nothing checked at all, the
    // list itself is empty.
    if (CheckBox19->isChecked()) targets.push_back(std::nullopt);
    return targets;
}

ScriptOptions TForm1::script_options() const {
    // The fields are named in the order in which ScriptOptions declares them, as C++ demands of
    // such an initializer.
    return {.mode = filter_mode(),
            .targets = resize_targets(),
            .source_directory = text(Edit1),
            .tools_directory = text(Edit9),
            .file_mask = text(ComboBox13),
            .source_filter = text(ComboBox12),
            .conversion = text(ComboBox5),
            .denoise_preset = text(ComboBox2),
            .load_sharpen = text(ComboBox6),
            .sharpen = text(ComboBox7),
            .threshold = text(Edit18),
            .strength = text(Edit19),
            .mask = text(ComboBox8),
            .highq = text(ComboBox9),
            .load_reinterpolate = text(ComboBox11),
            .reinterpolate = text(ComboBox10),
            .plugins = {text(Edit24), text(Edit25), text(Edit26)},
            .commands = {text(Edit27), text(Edit28), text(Edit29), text(Edit30)}};
}

void TForm1::Button34Click() {
    // Shares the running flag with the batches of the log page, so neither can start while the
    // other runs.
    as_only_run([this] {
        const FileIn batch{text(Edit1), "gen_avs.bat"};
        // The generated lines pass through ListBox3, and the batch is written from that list, not
        // from the options.
        append(ListBox3, script_generator_lines(script_options()));
        batch.save(text_of(close_batch(ListBox3, {"Exit"})));
        run_batch(batch);
        batch.remove();
    });
}

// Switching on shows the buttons of one level and unchecks all of them, since a hidden button that
// stayed checked would still count in resize_targets().
void TForm1::switch_overscan(OverscanLevel level, const QCheckBox* own, QCheckBox* other) {
    const bool on = own->isChecked();
    for (size_t i = 0; i < ResizeTable.size(); ++i) {
        RadioButton12to29[i]->setVisible(ResizeTable[i].level == (on ? level : OverscanLevel::None));
        if (on) uncheck({RadioButton12to29[i]});
    }
    // Locks the other two boxes while this one is on, so at most one of the three can be checked.
    set_enabled({other, CheckBox19}, !on);
}

void TForm1::CheckBox16Click() { switch_overscan(OverscanLevel::OneBlock, CheckBox16, CheckBox17); }
void TForm1::CheckBox17Click() { switch_overscan(OverscanLevel::TwoBlocks, CheckBox17, CheckBox16); }

// The overscan boxes need no unchecking: while one of them is checked, this box is disabled.
void TForm1::CheckBox19Click() {
    // Checking the box locks and clears every size and locks both overscan boxes. Unchecking it
    // unlocks them, with no size chosen.
    const bool resized = !CheckBox19->isChecked();
    for (QRadioButton* size : RadioButton12to29) {
        size->setEnabled(resized);
        uncheck({size});
    }
    set_enabled({CheckBox16, CheckBox17}, resized);
}

}  // namespace zorbel
