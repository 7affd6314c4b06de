// The first page: the directories, the rates, and the templates that make the encode lines.
#include "frontend/window/form.h"

namespace zorbel {

QLayout* TForm1::files_page() {
    bind({{Button1, &TForm1::Button1Click},
          {Button2, &TForm1::Button2Click},
          {Button3, &TForm1::Button3Click},
          {Button11, &TForm1::Button11Click},
          {Button14, &TForm1::Button14Click},
          {CheckBox33, &TForm1::CheckBox33Click},
          {CheckBox34, &TForm1::CheckBox34Click}});
    ListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);

    QGroupBox* files = group("Files", grid({{Button1, Edit1}, {Button2, Edit8}}));
    QGroupBox* selection =
        group("Template Selection", column({CheckBox33, CheckBox34, Button3, Button11,
                                            note("You can process audio only by omitting the template. "), space()}));
    QGroupBox* batch = group("Your Batch File", column({ListBox2}));
    QGroupBox* reset =
        group("Reset Application",
              column({note("Empties the template, script, pulldown and batch lists and clears the template's options."),
                      space(), Button14}));
    QGridLayout* upper = grid({{grow(files, 4), grow(bitrate_group(), 3)}, {script_panel(), filter_panel()}});
    // Spare height goes to the second row, the scripts and filters, and not to the directories and
    // rates.
    upper->setRowStretch(1, 1);
    return column({grow(upper), row({grow(selection, 4), grow(batch, 5), grow(reset, 3)})});
}

// Only the fields of one mode are shown at a time.
QGroupBox* TForm1::bitrate_group() {
    bind({{CheckBox43, &TForm1::CheckBox43Click}, {CheckBox44, &TForm1::CheckBox44Click}});
    QLayout* fields =
        row({stack({Label2, Edit2}), stack({Label3, Edit3}), stack({Label36, Edit34}), stack({Label37, ComboBox18}),
             stack({Label38, ComboBox19}), stack({Label39, Edit35}), space()});
    return group("Bitrate", column({row({CheckBox43, CheckBox44, CheckBox45, space()}), fields}));
}

void TForm1::Button1Click() { choose_directory_into(Edit1); }

void TForm1::Button2Click() {
    // Edit15 follows a directory chosen here. If choose_directory_into() returns false, it keeps
    // its own text.
    if (choose_directory_into(Edit8)) Edit15->setText(Edit8->text());
}

// The lists hold separate copies, so a later change in one does not show in the other.
void TForm1::append_encode_line(const std::string& line) {
    append(ListBox2, line);
    append(ListBox5, line);
}

// The rates are read when the template is chosen, so later changes of the fields leave lines
// already made as they are. With neither CheckBox43 nor CheckBox44 checked, the choice adds no
// line.
void TForm1::Button3Click() {
    const auto file = OpenDialog1.Execute(this);
    if (!file) return;
    if (CheckBox43->isChecked()) {
        append_encode_line(encode_line(directories(), Bitrates{text(Edit2), text(Edit3)}, *file));
    }
    if (CheckBox44->isChecked()) {
        const Quantisers rates{text(Edit34), text(ComboBox18), text(ComboBox19), CheckBox45->isChecked(), text(Edit35)};
        append_encode_line(encode_line(directories(), rates, *file));
    }
}

void TForm1::Button11Click() {
    // No rates are passed, whatever the fields hold.
    if (const auto file = OpenDialog1.Execute(this)) append_encode_line(encode_line(directories(), *file));
}

void TForm1::Button14Click() {
    for (QListWidget* list : {ListBox3, ListBox4, ListBox5}) list->clear();
    Button15Click();
}

// Unlike CheckBox43 and CheckBox44, the boxes of this pair clear each other without disabling each
// other. Checking this one while CheckBox34 is checked runs that one's handler too, which brings
// Button3 back. The calls end there, since a box that becomes unchecked clears nothing.
void TForm1::CheckBox33Click() {
    if (CheckBox33->isChecked()) uncheck({CheckBox34});
}

void TForm1::CheckBox34Click() {
    const bool rates_in_template = CheckBox34->isChecked();
    if (rates_in_template) uncheck({CheckBox33});
    Button3->setVisible(!rates_in_template);
    Button11->setVisible(rates_in_template);
}

void TForm1::CheckBox43Click() {
    if (CheckBox43->isChecked()) uncheck({CheckBox44});
    // Once checked, this box locks CheckBox44 until it is cleared, so a change of mode goes
    // through a state with neither checked.
    CheckBox44->setEnabled(!CheckBox43->isChecked());
}

// The fields follow this box alone: average and maximum show whenever it is cleared, even if
// CheckBox43 is not checked either.
void TForm1::CheckBox44Click() {
    const bool constant = CheckBox44->isChecked();
    if (!constant) uncheck({CheckBox43});
    set_visible({Label2, Edit2, Label3, Edit3}, !constant);
    set_visible({Label36, Edit34, Label37, ComboBox18, Label38, ComboBox19, Label39, Edit35, CheckBox45}, constant);
    CheckBox43->setEnabled(!constant);
}

}  // namespace zorbel
