/*
 * Checks the encoder template that the window builds from its options. Button35 writes the lines
 * for the current state into ListBox1, where they can still be edited, and Button6 saves that list
 * to a file. generate() empties the list before its click, so its result depends only on the
 * options, and those keep their state from one call to the next. The tests change options, reset
 * them or let them replace each other, and compare the lines that follow.
 */
#include "tests/frontend/user.h"

namespace zorbel {
namespace {

using namespace testing;

class Template : public User {
protected:
    Lines generate() {
        // Without this the lines of an earlier click would still stand in front of the new ones.
        form->ListBox1->clear();
        click(form->Button35);
        return items(form->ListBox1);
    }

    void choose_many_options() {
        TForm1& f = *form;
        // These are clicks, not settings, so a second call without a reset in between would
        // uncheck the boxes again.
        click({f.CheckBox18, f.RadioButton3, f.RadioButton6, f.CheckBox14, f.CheckBox15,    f.CheckBox2,
               f.CheckBox3,  f.CheckBox4,    f.CheckBox5,    f.CheckBox12, f.CheckBox10,    f.RadioButton9,
               f.CheckBox26, f.CheckBox27,   f.CheckBox28,   f.CheckBox29, f.RadioButton31, f.CheckBox30,
               f.CheckBox32, f.CheckBox38,   f.CheckBox37,   f.CheckBox39, f.CheckBox40,    f.CheckBox41});
    }
};

TEST_F(Template, HoldsTheChosenOptionsInTheirOrder) {
    TForm1& f = *form;
    // An untouched window yields just the matrix line. Every other option has to be chosen first.
    EXPECT_THAT(generate(), ElementsAre("*MATRIX     mpeg"));
    choose_many_options();
    f.Edit10->setText("5000");
    // Two digits too many: the field keeps the first five characters, so the template says 80009.
    f.Edit11->setText("8000999");
    f.Edit17->setText(R"(D:\a & b)");
    f.Edit6->stepBy(100);
    // Typed into the spin box's inner line edit, the way a user would, instead of being set as a
    // value. It has to reach the "*BIAS" line.
    f.Edit21->lineEdit()->setText("999");
    // Gives the 1.40 in "*CQ_BFACTOR". "*CQ_PFACTOR" has a box of its own and stays at 1.00.
    f.ComboBox17->setEditText("1.40");
    EXPECT_THAT(generate(), ElementsAreArray({"*MATRIX     mpeg",
                                              "*BITRATE   5000",
                                              "*MAXBITRATE   80009",
                                              "*PROFILE     best",
                                              "*DC_PREC     10",
                                              "*SMP",
                                              R"(*LOGFILE D:\a & b\Movra log.txt)",
                                              "*PULLDOWN",
                                              "*SILENT",
                                              "*AUTOGOP  18",
                                              "*CLOSEDGOPS",
                                              "*WAIT  5",
                                              "*INTERLACED",
                                              "*TFF",
                                              "*ASPECT     16:9",
                                              "*BIAS  999",
                                              "*LASTIFRAME",
                                              "*LUMGAIN  0",
                                              "*AVSMEMORY   ",
                                              "*PRIORITY     low",
                                              "*LOSSLESS",
                                              "*AQ      1",
                                              "*INTRAVLC      0",
                                              "*CHROMAFORMAT      420",
                                              "*CQ_PFACTOR      1.00",
                                              "*CQ_BFACTOR      1.40",
                                              "*CQ_MAXBITRATE      5.000",
                                              "*MAXBITRATE      8500"}));
}

TEST_F(Template, ResetsClearTheirListsAndOptionsOnly) {
    TForm1& f = *form;
    // Button15 comes first because it spares three of the lists. Button14 clears them all.
    for (QPushButton* reset : {f.Button15, f.Button14}) {
        const std::vector lists = {f.ListBox1, f.ListBox2, f.ListBox3, f.ListBox4, f.ListBox5};
        for (QListWidget* list : lists) append(list, "line");
        // Each reset has options of its own to undo, so that the same result after both shows that
        // nothing chosen before has survived.
        if (reset == f.Button15) choose_many_options();
        if (reset == f.Button14) click(f.CheckBox6);
        click(reset);
        // The comparison is with a bool used as a count: one line is left in the last three lists
        // after Button15, and none anywhere after Button14.
        for (size_t i = 0; i < lists.size(); ++i) EXPECT_EQ(lists[i]->count(), i >= 2 && reset == f.Button15);
        // A reset does not lead back to the single line of a fresh window. It sets a state of its
        // own, with interlacing and the quality options on.
        EXPECT_THAT(generate(), ElementsAre("*MATRIX     mpeg", "*INTERLACED", "*AQ      1", "*INTRAVLC      0",
                                            "*CHROMAFORMAT      420", "*CQ_PFACTOR      1.00", "*CQ_BFACTOR      1.00",
                                            "*CQ_MAXBITRATE      5.000", "*MAXBITRATE      8500"));
    }
    click({f.CheckBox6, f.CheckBox13, f.CheckBox31, f.CheckBox42, f.RadioButton1, f.RadioButton2});
    // A superset is enough here, because the options that the reset switched on add lines too.
    EXPECT_THAT(generate(),
                IsSupersetOf({"*PROFILE     normal", "*NOSMP", "*GOP    15 2", "*AVSRELOAD", "*CQ      5.000"}));
    click({f.CheckBox39, f.CheckBox36});
    // One-pass mode has to drop every quality line, including the "*CQ" that was just expected.
    EXPECT_THAT(generate(), AllOf(Contains("*1PASS"), Each(Not(StartsWith("*CQ"))), Not(Contains(EndsWith("fast")))));
}

TEST_F(Template, InterlacingBoxesReplaceEachOtherWithTheirFieldOrder) {
    TForm1& f = *form;
    // CheckBox10 comes again after CheckBox11. Its click checks it only if CheckBox11 had
    // unchecked it, otherwise it would switch it off and the two lines would be missing.
    const std::tuple<QCheckBox*, Lines, bool> steps[] = {
        {f.CheckBox10, {"*INTERLACED", "*TFF"}, true}, {f.CheckBox11, {"*DVSOURCE", "*BFF"}, true},
        {f.CheckBox10, {"*INTERLACED", "*TFF"}, true}, {f.CheckBox9, {"*PROGRESSIVE"}, false},
        {f.CheckBox11, {"*DVSOURCE", "*BFF"}, true},   {f.CheckBox7, {}, false},
    };
    for (const auto& [box, lines, order_offered] : steps) {
        click(box);
        const Lines generated = generate();
        // The first line is the matrix, which is there in every step, so it is skipped.
        EXPECT_EQ(Lines(generated.begin() + 1, generated.end()), lines);
        EXPECT_EQ(f.RadioButton11->isEnabled() && f.RadioButton11->isVisible(), order_offered);
        // Only the progressive box hides the field order. With CheckBox7 this button stays in
        // place, though the order is not offered.
        EXPECT_EQ(f.RadioButton10->isHidden(), box == f.CheckBox9);
    }
}

TEST_F(Template, IsEditedByLineAndSavedWithCrLf) {
    TForm1& f = *form;
    // Includes clicks that have nothing to work on yet, such as Button9 on an empty list and
    // Button40 with its dialog cancelled. None of them may leave a line in the saved file.
    click({f.Button9, f.Button35, f.Button8, f.Button40, f.CheckBox30});
    f.ListBox1->setCurrentRow(0);
    click(f.Button8);
    choose(f.Button40, source.path());
    choose(f.Button41, "/");
    // An older file under the final name. Choosing "t" has to add ".ini" and then overwrite this
    // one completely.
    target.write("t.ini", "replaced without a question");
    choose(f.Button6, target / "t");
    // Each line ends with CR LF, the last one too, whatever the platform's own line ending is. The
    // two paths follow in the order in which they were chosen.
    EXPECT_EQ(test::read_file(target / "t.ini"),
              "*MATRIX     mpeg\r\n*DBPATH       " + source.path().string() + "\r\n*LLPATH       /\r\n");
}

}  // namespace
}  // namespace zorbel
