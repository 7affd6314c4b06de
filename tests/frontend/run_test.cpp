/*
 * Runs real batches with small system programs and checks what is captured, saved, reported and
 * ended. A click on Button4 saves and runs the first list in the source folder and then the second
 * list in the target folder, while the window goes on handling events. Tests that have to act
 * during a run therefore register a condition on the log with when() before they click, and the
 * action fires from inside that click. Output from both batches gathers in one log, which is what
 * most expectations read.
 */
#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>

#include "frontend/window/captured_runner.h"
#include "platform/process.h"
#include "tests/frontend/user.h"

namespace zorbel {
namespace {

using namespace testing;

class Running : public User {
protected:
    // Both folders have to be set, since each batch is written to and started in its own:
    // qvbatch.bat in the source, pulldownbatch.bat in the target.
    Running() {
        choose(form->Button1, source.path());
        choose(form->Button2, target.path());
    }
};

TEST_F(Running, CapturesBothStreamsToTheirEndInChunks) {
    int group = 0;
    // The format pads a zero to 20000 digits, more than one read is expected to return. The
    // sleeping child inherits the output and outlives the shell, so waiting for the pipe to close
    // would take ten minutes.
    RunCapturedBatch(R"(sh -c "pwd >&2; printf %020000d 0; sleep 600 &")", source.path(), form->Memo3,
                     [&](int id) { group = id; });
    // True only if something of the group was still alive, which shows that the call returned with
    // the program's end. It also gets rid of the sleeper.
    EXPECT_TRUE(platform::end_process_group(group)) << "it waited for what the program left behind";
    const std::string output = text(form->Memo3);
    EXPECT_THAT(output, StartsWith(source.path().string() + "\r\n"));
    // The path is cut off first because a temporary folder's name may contain zeros as well.
    EXPECT_THAT(output.substr(source.path().string().size()), Contains('0').Times(20000));
    // The long row has to be broken up on its way to the memo, so no 8192 zeros stand together.
    EXPECT_THAT(output, Not(HasSubstr(std::string(8192, '0'))));
}

TEST_F(Running, TheLogShowsItsEndAfterGrowingOutOfView) {
    for (int round = 0; round < 2; ++round) {
        // Leaves the log's page, so that the text grows while it is hidden. The second round
        // repeats this after the log has been shown once.
        form->PageControl1->setCurrentIndex(0);
        RunCapturedBatch("seq 200", source.path(), form->Memo1);
        click(form->Button4);
        const QScrollBar& position = *form->Memo1->verticalScrollBar();
        // Without this the next check could pass with a log too short to scroll, where both values
        // are 0.
        EXPECT_GT(position.maximum(), 0);
        EXPECT_EQ(position.value(), position.maximum());
    }
}

TEST_F(Running, SavesRunsAndRemovesBothBatchesWithoutEarlierClosingLines) {
    TForm1& f = *form;
    const test::TempFolder tools;
    tools.write("shutdown.bat", "");
    choose(f.Button24, tools.path());
    // Both batches are deleted at the end of a run, so each copies itself while it runs and the
    // copy is compared.
    append(f.ListBox5, "cp qvbatch.bat copy");
    append(f.ListBox4, "cp pulldownbatch.bat copy");
    click({f.CheckBox25, f.Button4});
    const std::string echo = "@echo If you applied it DGpulldown will now start.", t = tools.path(),
                      closing = "del \"" + target.path().string() + "\\pulldownbatch.bat\"\r\nExit\r\n";
    EXPECT_EQ(test::read_file(target / "copy"), "cp pulldownbatch.bat copy\r\nstart /min \"ShutDown\"/d\"" + t +
                                                    "\" \"" + t + "\\shutdown.bat\"\r\n" + closing);

    append(f.ListBox5, "echo later");
    // The box is a toggle: checked for the first run, unchecked here, so the shutdown line has to
    // be gone from the second copy.
    click({f.CheckBox25, f.Button4});
    // The list still holds the echo and "Exit" of the first run, as the check of its items shows,
    // but the file has them once, at the end. An earlier "Exit" would stop the batch before "echo
    // later".
    EXPECT_EQ(test::read_file(source / "copy"), "cp qvbatch.bat copy\r\necho later\r\n" + echo + "\r\nExit\r\n");
    EXPECT_EQ(test::read_file(target / "copy"), "cp pulldownbatch.bat copy\r\n" + closing);
    EXPECT_THAT(items(f.ListBox5), ElementsAre(_, echo, "Exit", "echo later", echo, "Exit"));
    EXPECT_THAT(source.names(), ElementsAre("copy"));
    EXPECT_THAT(target.names(), ElementsAre("copy"));

    click(f.Button32);
    EXPECT_THAT(messages(), ElementsAre("Log File Saved: Your Log File has been saved in the following directory.  " +
                                        source.path().string()));
    EXPECT_THAT(
        test::read_file(source / "Zorbel log file.txt"),
        AllOf(StartsWith("This will show a log for Movra, Aften, and  DGpulldown.\r\n"), HasSubstr("\nlater\r\n")));
}

TEST_F(Running, ReportsWhatCannotBeSavedOrStarted) {
    TForm1& f = *form;
    f.Edit8->clear();
    click(f.Button4);
    f.Edit1->clear();
    // Now both directories are empty, yet only qvbatch.bat is reported for Button4: it is saved
    // first, and a failure ends the click. The other two buttons add one message each, in the
    // order of the clicks.
    click({f.Button4, f.Button34, f.Button32});
    f.Edit9->setText("/no/tools");
    click(f.Button46);
    EXPECT_THAT(
        messages(),
        ElementsAre(R"(Zorbel: Cannot create file \pulldownbatch.bat)", R"(Zorbel: Cannot create file \qvbatch.bat)",
                    R"(Zorbel: Cannot create file \gen_avs.bat)", R"(Zorbel: Cannot create file \Zorbel log file.txt)",
                    "Zorbel: System Error.  Code: 2.\r\nNo such file or directory"));
}

TEST_F(Running, RefusesASecondRunInTheLogAndAbortsTheBatchWithItsChildrenOnly) {
    TForm1& f = *form;
    // A process outside the batch that has to survive the abort.
    platform::CapturedProcess bystander({"sleep", {"600"}});
    // flock keeps the file "held" locked for as long as a process that inherited its descriptor
    // lives, which later tells whether the children are gone.
    append(f.ListBox5, Lines{R"(@flock held sh -c "echo waiting; sleep 600")", "@echo too far"});
    append(f.ListBox4, "@echo second batch");
    when([&] { return log().find("waiting") != std::string::npos; },
         [&] {
             // Sent while the first batch waits. Button4 and Button34 are both refused, hence the
             // refusal twice in a row, and Button31 then aborts.
             click({f.Button4, f.Button34, f.Button31});
         });
    click(f.Button4);

    EXPECT_THAT(messages(), ElementsAre("Terminate Batch: The batch process will terminate when you click OK."));
    const std::string refusal = "A batch is still running.  Wait for its end, or abort it.\r\n";
    // The abort ends the first batch before its next line, but the second batch still gets its
    // turn.
    EXPECT_THAT(log(), AllOf(HasSubstr(refusal + refusal), Not(HasSubstr("too far")), HasSubstr("second batch")));
    // The lock can be had only once the last child is dead. A survivor would hold it for 600
    // seconds, far beyond the 60 allowed here.
    EXPECT_EQ(platform::run_process({"flock", {"-w", "60", source / "held", "true"}}), 0) << "a child lives on";
    EXPECT_FALSE(bystander.has_ended());
    platform::end_process_group(bystander.group());
}

// Overnight nobody closes a box: the pulldown batch must not wait for it.
TEST_F(Running, NoBoxHoldsUpTheNextBatch) {
    TForm1& f = *form;
    append(f.ListBox5, R"(@sh -c "echo first batch; sleep 1")");
    append(f.ListBox4, R"(@sh -c "echo second batch; sleep 1")");
    const auto open_boxes = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::ranges::count_if(windows,
                                     [](QWidget* w) { return qobject_cast<QMessageBox*>(w) && w->isVisible(); });
    };
    // Stays empty if the second batch never prints, and an empty value does not equal 1, so that
    // case fails too.
    std::optional<int> open_at_second_batch;
    when([&] { return log().find("first batch") != std::string::npos; },
         [&] {
             leave_dialogs_open();
             QTimer::singleShot(std::chrono::seconds(10), [&] { answer_dialogs(); });  // a box that waits can't hang
             // Button7 opens the box that is left unanswered. Button4 then meets the running
             // batch, and its refusal must go to the log instead of opening a second box.
             click({f.Button7, f.Button4});
         });
    when([&] { return log().find("second batch") != std::string::npos; },
         [&] {
             open_at_second_batch = open_boxes();
             answer_dialogs();
         });
    click(f.Button4);
    EXPECT_EQ(open_at_second_batch, 1);
    EXPECT_THAT(messages(), ElementsAre(StartsWith("Zorbel: To make things easier here are some presets.")));
    EXPECT_THAT(log(), HasSubstr("A batch is still running."));
}

}  // namespace
}  // namespace zorbel
