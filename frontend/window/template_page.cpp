// The page "Template Settings", which writes the ini files that Movra reads.
#include "frontend/window/form.h"

namespace zorbel {

// The options don't reach a file directly. Button35 turns them into lines of ListBox1, where lines
// can be added by hand or deleted, and Button6 saves that list. Button15 empties it and takes back
// many of the choices.
QLayout* TForm1::template_page() {
    bind({{Button6, &TForm1::Button6Click},
          {Button8, &TForm1::Button8Click},
          {Button9, &TForm1::Button9Click},
          {Button15, &TForm1::Button15Click},
          {Button33, &TForm1::Button33Click},
          {Button35, &TForm1::Button35Click},
          {Button40, &TForm1::Button40Click},
          {Button41, &TForm1::Button41Click}});
    // Adds the handlers that keep contradicting options apart. The buttons bound above only work
    // on the list and the paths.
    bind_template_interlocks();

    QGroupBox* bitrates =
        group("Bitrates", column({CheckBox18, row({label("Average"), Edit10, label("Maximum"), Edit11, space()}),
                                  note("You may enter your bitrates here or on the front page not both"), space()}));
    QGroupBox* profile = group("Profile", column({RadioButton1, RadioButton2, RadioButton3, space()}));
    QGroupBox* precision = group("DC Prec", column({RadioButton4, RadioButton5, RadioButton6, RadioButton7, space()}));
    QGroupBox* interlacing =
        group("Interlacing Options",
              grid({{CheckBox7}, {CheckBox9}, {CheckBox10, RadioButton10}, {CheckBox11, RadioButton11}}));
    QGroupBox* aspect = group("Aspect Ratio", column({RadioButton8, RadioButton9, space()}));
    QGroupBox* matrix = group("Matrix", column({ComboBox1, space()}));
    QGroupBox* actions = group(
        "Template",
        grid({{Button35}, {row({grow(Edit7), Button9})}, {row({Button40, Button8})}, {row({Button15, Button6})}}));

    QLayout* options = column({row({grow(bitrates, 3), grow(profile), grow(precision)}), grow(miscellaneous_group()),
                               row({grow(interlacing, 4), grow(aspect, 2), grow(matrix, 3)})});
    return row({grow(options, 3), grow(column({grow(group("QV ini Template", column({ListBox1}))), actions}), 2)});
}

// Spreads the rarer options over five numbered tabs. A choice on a tab that is out of sight still
// counts, because template_lines() asks only whether a button is checked.
QGroupBox* TForm1::miscellaneous_group() {
    QLayout* switches = grid({{CheckBox14, CheckBox13},
                              {CheckBox15, grow(row({Button33, Edit17}))},
                              {CheckBox3},
                              {CheckBox2},
                              {CheckBox36},
                              {CheckBox37, row({ComboBox14, space()})},
                              {CheckBox38, row({ComboBox15, space()})}});
    // The empty cells push the space into the fifth column, behind the four that the row of
    // CheckBox6 fills.
    QLayout* gop = grid({{CheckBox4, Edit6, {}, {}, space()},
                         {CheckBox6, Edit5, label("B frames"), Edit4},
                         {CheckBox12, Edit16},
                         {CheckBox32, Edit23},
                         {CheckBox5},
                         {CheckBox27}});
    // Here one empty cell is enough, since the label "MB" makes the third column the last one in
    // use.
    QLayout* tuning = grid(
        {{CheckBox26, Edit21, {}, space()}, {CheckBox28, Edit20}, {CheckBox29, Edit22, label("MB")}, {CheckBox31}});
    QLayout* priorities = row({RadioButton30, RadioButton31, RadioButton32, RadioButton33, space()});
    QLayout* quantisers = grid({{label("Quant Value    (non linear)"), Edit32, space()},
                                {CheckBox40, ComboBox16},
                                {CheckBox41, ComboBox17},
                                {CheckBox42},
                                {label("Max Bitrate"), Edit33}});
    QTabWidget* pages = page_control({
        {"1", column({switches, space()})},
        {"2",
         column({gop,
                 stack({note("If auto gop is turned off then you can select a fixed GOP length and # of B frames."),
                        note("Use at most 15 for PAL, 18 for NTSC, and 14 or less for 23.976 frames per second.")}),
                 space()})},
        {"3", column({tuning, group("priority", priorities), space()})},
        {"4", column({CheckBox30, row({Button41, space()}),
                      note("The intermediate file is huge: make sure that its drive has room for it."),
                      note("You can choose this or AVSReload but not both"), space()})},
        {"5", column({CheckBox39, quantisers, space()})},
    });
    return group("Miscellaneous", column({pages}));
}

// A checked option counts, even while it is disabled or hidden.
Lines TForm1::template_lines() const {
    // Pairs each button with the line it stands for, in the order in which the lines appear in the
    // template. A button may have several entries: CheckBox18 with 6000 and 9000 in its fields
    // gives "*BITRATE   6000" and "*MAXBITRATE   9000". All texts are put together on each call,
    // also those of unchecked buttons, which are then passed over. RadioButton30 has no entry, so
    // choosing it leaves the priority out of the template. CheckBox42 has none either, but decides
    // which key the value of Edit32 gets.
    const std::pair<const QAbstractButton*, std::string> options[] = {
        {CheckBox18, "*BITRATE   " + text(Edit10)},
        {CheckBox18, "*MAXBITRATE   " + text(Edit11)},
        {RadioButton1, "*PROFILE     fast"},
        {RadioButton2, "*PROFILE     normal"},
        {RadioButton3, "*PROFILE     best"},
        {RadioButton4, "*DC_PREC     8"},
        {RadioButton5, "*DC_PREC     9"},
        {RadioButton6, "*DC_PREC     10"},
        {RadioButton7, "*DC_PREC     11"},
        {CheckBox14, "*SMP"},
        {CheckBox13, "*NOSMP"},
        {CheckBox15, "*LOGFILE " + text(Edit17) + R"(\Movra log.txt)"},
        {CheckBox2, "*PULLDOWN"},
        {CheckBox3, "*SILENT"},
        {CheckBox4, "*AUTOGOP  " + text(Edit6)},
        {CheckBox5, "*CLOSEDGOPS"},
        {CheckBox6, "*GOP    " + text(Edit5) + ' ' + text(Edit4)},
        {CheckBox12, "*WAIT  " + text(Edit16)},
        {CheckBox9, "*PROGRESSIVE"},
        {CheckBox10, "*INTERLACED"},
        {CheckBox11, "*DVSOURCE"},
        {RadioButton10, "*TFF"},
        {RadioButton11, "*BFF"},
        {RadioButton8, "*ASPECT     4:3"},
        {RadioButton9, "*ASPECT     16:9"},
        {CheckBox26, "*BIAS  " + text(Edit21)},
        {CheckBox27, "*LASTIFRAME"},
        {CheckBox28, "*LUMGAIN  " + text(Edit20)},
        {CheckBox29, "*AVSMEMORY   " + text(Edit22)},
        {RadioButton31, "*PRIORITY     low"},
        {RadioButton32, "*PRIORITY     normal"},
        {RadioButton33, "*PRIORITY     high"},
        {CheckBox30, "*LOSSLESS"},
        {CheckBox31, "*AVSRELOAD"},
        {CheckBox32, "*AQ      " + text(Edit23)},
        {CheckBox38, "*INTRAVLC      " + text(ComboBox15)},
        {CheckBox37, "*CHROMAFORMAT      " + text(ComboBox14)},
        {CheckBox36, "*1PASS"},
        {CheckBox40, "*CQ_PFACTOR      " + text(ComboBox16)},
        {CheckBox41, "*CQ_BFACTOR      " + text(ComboBox17)},
        {CheckBox39, (CheckBox42->isChecked() ? "*CQ_MAXBITRATE      " : "*CQ      ") + text(Edit32)},
        {CheckBox39, "*MAXBITRATE      " + text(Edit33)},
    };
    // The matrix comes from a list without a box to switch it off, so its line is there in any
    // case and comes first.
    Lines lines = {"*MATRIX     " + text(ComboBox1)};
    for (const auto& [option, line] : options) {
        if (option->isChecked()) lines.push_back(line);
    }
    return lines;
}

// Nothing is cleared first, so the lines join what ListBox1 already holds. To start over, Button15
// has to empty the list.
void TForm1::Button35Click() { append(ListBox1, template_lines()); }
// Takes any line as typed, for settings that the page has no option for.
void TForm1::Button9Click() { append(ListBox1, text(Edit7)); }
// Deleting an item also takes it out of its list widget. selectedItems() returns a list of its
// own, so the deletions don't disturb the loop, and without a selection nothing happens.
void TForm1::Button8Click() { qDeleteAll(ListBox1->selectedItems()); }
// Wants the folder alone, as template_lines() adds the file name: D:\logs becomes "*LOGFILE
// D:\logs\Movra log.txt".
void TForm1::Button33Click() { choose_directory_into(Edit17); }

// The key brings its own padding, because the folder is joined to it directly. If no folder is
// chosen, no line is added.
void TForm1::append_path_line(const std::string& key, const QString& title) {
    if (const auto folder = ChooseDirectory(this, title)) append(ListBox1, key + *folder);
}

// The two paths go straight into the list and have no field on the page, so template_lines() can't
// produce them again once the list is emptied.
void TForm1::Button40Click() { append_path_line("*DBPATH       ", "Select Data Base File Path"); }
// Within reach only while CheckBox30 is checked, as the interlocks enable Button41 along with it.
void TForm1::Button41Click() { append_path_line("*LLPATH       ", "Select LossLess File Path"); }

void TForm1::Button6Click() {
    // Saves the list as it stands. An option changed after the last click on Button35 is not in
    // the file, while lines added by hand are. Without a chosen file, nothing is written.
    if (const auto file = SaveDialog2.Execute(this)) save_text(*file, text_of(items(ListBox1)));
}

void TForm1::Button15Click() {
    ListBox1->clear();
    ListBox2->clear();
    // RadioButton30 is not among these, and it adds no line to a template anyway.
    uncheck({RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5, RadioButton6, RadioButton7,
             RadioButton8, RadioButton9, RadioButton10, RadioButton11, RadioButton31, RadioButton32, RadioButton33});
    // Unchecking also runs the interlocks, which brings the fields back in step: CheckBox18
    // disables Edit10 and Edit11, and CheckBox4 gives CheckBox6 free again. The text fields keep
    // their contents, so a box that is checked again picks up its former value.
    uncheck({CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox12, CheckBox13, CheckBox14, CheckBox15,
             CheckBox18, CheckBox26, CheckBox27, CheckBox28, CheckBox29, CheckBox30, CheckBox31});
}

}  // namespace zorbel
