// Zorbel's window. Each page has a file of its own, which lays it out and holds its handlers.
#pragma once

#include "frontend/scripts/generator.h"
#include "frontend/window/batch_lines.h"
#include "frontend/window/documents.h"
#include "frontend/window/form_controls.h"
#include "frontend/window/help.h"
#include "frontend/window/layout.h"

namespace zorbel {

// The controls are members of the base classes, so they are initialised before the constructor's
// body calls the page functions, and handlers can name them directly. A control's name must be
// unique across these bases: if two of them had an Edit9, a plain use of that name would be
// ambiguous and not compile.
class TForm1 : public QWidget,
               public FilesControls,
               public ScriptControls,
               public FilterControls,
               public TemplateControls,
               public PulldownControls,
               public AudioControls,
               public GuideControls,
               public LogControls,
               public ReviewControls,
               public SetupControls,
               public MediaInfoControls {
public:
    TForm1();

    // Has no value until the constructor assigns the result of page_control, so the page
    // functions, which run while that argument is built, can't use it yet.
    QTabWidget* PageControl1;

protected:
    // Saves while the boxes and the geometry can still be read. Ending the program without a close
    // event skips the saving.
    void closeEvent(QCloseEvent* event) override;

private:
    // A button's handler runs at a click; a check box's after every change of its state, also by another handler.
    struct Binding {
        // Must not be null, since bind asks it whether it is checkable.
        QAbstractButton* control;
        // Gets no argument: a check box's handler has to read the new state from the box itself.
        void (TForm1::*handler)();
    };

    // form.cpp
    void bind(std::initializer_list<Binding> bindings);
    // Falls back to 987 by 667 at 241, 85 for entries that the settings lack. It moves and resizes
    // the window but doesn't show it.
    void FormCreate();
    // Writes the same keys that FormCreate reads; a key changed in one has to change in the other.
    void FormClose();
    // Covers the tools, target, pulldown and audio folders; the source folder in Edit1 is not part
    // of it.
    Directories directories() const;
    bool choose_directory_into(QLineEdit* box);

    // files_page.cpp
    QLayout* files_page();
    QGroupBox* bitrate_group();
    void append_encode_line(const std::string& line);
    void Button1Click(), Button2Click(), Button3Click(), Button11Click(), Button14Click();
    void CheckBox33Click(), CheckBox34Click(), CheckBox43Click(), CheckBox44Click();

    // script_panel.cpp
    QGroupBox* script_panel();
    QLayout* size_buttons();
    ScriptOptions script_options() const;
    std::vector<ResizeTarget> resize_targets() const;
    void switch_overscan(OverscanLevel level, const QCheckBox* own, QCheckBox* other);
    void Button34Click();
    void CheckBox16Click(), CheckBox17Click(), CheckBox19Click();

    // filter_panel.cpp
    QGroupBox* filter_panel();
    FilterMode filter_mode() const;
    void pick_plugin(QLineEdit* box);
    void Button7Click(), Button27Click(), Button42Click(), Button43Click(), Button44Click();
    void CheckBox22Click(), CheckBox23Click(), CheckBox24Click();

    // template_page.cpp
    QLayout* template_page();
    QGroupBox* miscellaneous_group();
    Lines template_lines() const;
    void append_path_line(const std::string& key, const QString& title);
    void Button6Click(), Button8Click(), Button9Click(), Button15Click(), Button33Click(), Button35Click();
    void Button40Click(), Button41Click();

    // template_interlocks.cpp
    void bind_template_interlocks();
    void CheckBox4Click(), CheckBox6Click(), CheckBox7Click(), CheckBox9Click(), CheckBox10Click(), CheckBox11Click();
    void CheckBox13Click(), CheckBox14Click(), CheckBox18Click(), CheckBox30Click(), CheckBox31Click();
    void CheckBox36Click(), CheckBox39Click();

    // pulldown_page.cpp
    QLayout* pulldown_page();
    void Button16Click(), Button17Click(), Button18Click(), Button19Click(), Button20Click();

    // audio_page.cpp
    QLayout* audio_page();
    void append_audio_lines(AudioJob job);
    void Button21Click(), Button23Click(), Button25Click(), Button26Click(), Button38Click();
    void CheckBox20Click(), CheckBox21Click();

    // guide_page.cpp
    QLayout* guide_page();
    // Shared by the three guide buttons, which differ only in the page they pass.
    void open_page(WebPage page);
    void Button28Click(), Button29Click(), Button30Click();

    // log_page.cpp
    QLayout* log_page();
    void as_only_run(const std::function<void()>& run);
    void run_batch(const FileIn& batch);
    void Button4Click(), Button31Click(), Button32Click();

    // review_page.cpp
    QLayout* review_page();
    void load_review(FileDialog& dialog);
    void save_review(FileDialog& dialog);
    void Button10Click(), Button22Click(), Button36Click(), Button37Click();

    // setup_page.cpp
    QLayout* setup_page();
    void Button24Click();

    // media_info_page.cpp
    QLayout* media_info_page();
    void Button45Click(), Button46Click();

    bool running_ = false;     // a batch run or a generation of scripts
    std::string batch_group_;  // the process group of its batch file, for the abort script
};

}  // namespace zorbel
