// Keeps options of the page "Template Settings" that contradict each other from being chosen together.
#include "frontend/window/form.h"

namespace zorbel {

// The handlers look at the present state of their box instead of toggling anything, so they serve
// for checking and unchecking alike, also when uncheck() sets them off.
void TForm1::bind_template_interlocks() {
    bind({{CheckBox4, &TForm1::CheckBox4Click},
          {CheckBox6, &TForm1::CheckBox6Click},
          {CheckBox7, &TForm1::CheckBox7Click},
          {CheckBox9, &TForm1::CheckBox9Click},
          {CheckBox10, &TForm1::CheckBox10Click},
          {CheckBox11, &TForm1::CheckBox11Click},
          {CheckBox13, &TForm1::CheckBox13Click},
          {CheckBox14, &TForm1::CheckBox14Click},
          {CheckBox18, &TForm1::CheckBox18Click},
          {CheckBox30, &TForm1::CheckBox30Click},
          {CheckBox31, &TForm1::CheckBox31Click},
          {CheckBox36, &TForm1::CheckBox36Click},
          {CheckBox39, &TForm1::CheckBox39Click}});
}

void TForm1::CheckBox18Click() { set_enabled({Edit10, Edit11}, CheckBox18->isChecked()); }

// Automatic and fixed GOP lock each other out. Each box also locks the fields that only the other
// one's template line uses.
void TForm1::CheckBox4Click() { set_enabled({CheckBox6, Edit4, Edit5}, !CheckBox4->isChecked()); }
void TForm1::CheckBox6Click() { set_enabled({CheckBox4, Edit6}, !CheckBox6->isChecked()); }

void TForm1::CheckBox14Click() { CheckBox13->setEnabled(!CheckBox14->isChecked()); }
void TForm1::CheckBox13Click() { CheckBox14->setEnabled(!CheckBox13->isChecked()); }

void TForm1::CheckBox31Click() {
    CheckBox30->setEnabled(!CheckBox31->isChecked());
    // CheckBox30 is unchecked whenever this box can be clicked, so Button41 has nothing to serve
    // either way.
    Button41->setEnabled(false);
}

void TForm1::CheckBox30Click() {
    CheckBox31->setEnabled(!CheckBox30->isChecked());
    Button41->setEnabled(CheckBox30->isChecked());
}

void TForm1::CheckBox36Click() { CheckBox39->setEnabled(!CheckBox36->isChecked()); }

void TForm1::CheckBox39Click() {
    const bool constant = CheckBox39->isChecked();
    set_enabled({CheckBox40, CheckBox41, CheckBox42, Edit32, Edit33, ComboBox16, ComboBox17}, constant);
    // These two write template lines of their own, which would appear even while the boxes are
    // disabled. CheckBox42 may stay checked, as it only alters the line of CheckBox39.
    if (!constant) uncheck({CheckBox40, CheckBox41});
    CheckBox36->setEnabled(!constant);
}

// The four interlacing boxes uncheck each other, which runs the other's handler at once. So each settles the field
// order buttons last.

void TForm1::CheckBox7Click() {
    // A box that gets unchecked skips this step in its own handler, so the chain ends after one
    // round.
    if (CheckBox7->isChecked()) uncheck({CheckBox9, CheckBox10, CheckBox11});
    set_enabled({RadioButton10, RadioButton11}, !CheckBox7->isChecked());
}

void TForm1::CheckBox9Click() {
    if (CheckBox9->isChecked()) uncheck({CheckBox7, CheckBox10, CheckBox11});
    // The buttons are hidden here, not disabled, so whether they are enabled remains up to the
    // other three handlers.
    set_visible({RadioButton10, RadioButton11}, !CheckBox9->isChecked());
}

void TForm1::CheckBox10Click() {
    if (CheckBox10->isChecked()) uncheck({CheckBox7, CheckBox9, CheckBox11});
    set_checked(RadioButton10, CheckBox10->isChecked());
    // Must stay behind the unchecking: if CheckBox11 was checked, its handler has just disabled
    // both buttons, and this line enables them again.
    set_enabled({RadioButton10, RadioButton11}, CheckBox10->isChecked());
}

void TForm1::CheckBox11Click() {
    if (CheckBox11->isChecked()) uncheck({CheckBox7, CheckBox9, CheckBox10});
    // Only preselects a field order. Both buttons are enabled below, so the other one can still be
    // chosen.
    set_checked(RadioButton11, CheckBox11->isChecked());
    set_enabled({RadioButton10, RadioButton11}, CheckBox11->isChecked());
}

}  // namespace zorbel
