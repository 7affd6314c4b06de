/*
 * Builds the main window from its pages, connects buttons to their handlers, and carries the
 * window's place, size and a set of text boxes from one session to the next through SettingsIni.
 * The page functions run first and hook up their controls through bind; the stored values are
 * filled in last. Loading and saving walk the same table, so a row added there takes part in both.
 */
#include "frontend/window/form.h"

#include <QCloseEvent>

#include "frontend/window/settings_ini.h"

namespace zorbel {
namespace {

struct StoredText {
    const char* key;
    QLineEdit* TForm1::*box;
    const char* fallback = "";
};

constexpr StoredText stored_texts[] = {
    {"Path", &TForm1::Edit9, R"(C:\program files\zorbel\)"},
    {"Source", &TForm1::Edit1},
    {"Target", &TForm1::Edit8},
    {"Average_Bitrate", &TForm1::Edit2},
    {"Max_Bitrate", &TForm1::Edit3},
    {"Pulldown", &TForm1::Edit12},
    {"Audio", &TForm1::Edit15},
    {"Max Bitrate For CQ", &TForm1::Edit33, "8500"},
};

}  // namespace

TForm1::TForm1() {
    setWindowTitle("Zorbel v14.7");
    PageControl1 = page_control({
        {"Files and  Bitrate", files_page()},
        {"Template Settings", template_page()},
        {"batchDGPulldown", pulldown_page()},
        {"Audio", audio_page()},
        {"User's Guide", guide_page()},
        {"Process Log, Start Batch", log_page()},
        {"Review Templates/avs", review_page()},
        {"Setup", setup_page()},
        {"Media Info", media_info_page()},
    });
    setLayout(column({PageControl1}));
    layout()->setContentsMargins({});
    apply_look(this);
    FormCreate();
}

void TForm1::bind(std::initializer_list<Binding> bindings) {
    for (const Binding& binding : bindings) {
        // Check boxes and radio buttons are checkable and report toggled, which setChecked also
        // fires; plain push buttons report clicked.
        const auto event = binding.control->isCheckable() ? &QAbstractButton::toggled : &QAbstractButton::clicked;
        // The lambda copies the handler, because the list of bindings is gone by the time the
        // signal comes.
        connect(binding.control, event, this,
                [this, handler = binding.handler] { showing_errors(this, [&] { (this->*handler)(); }); });
    }
}

// The window closes even when its settings can't be saved.
void TForm1::closeEvent(QCloseEvent* event) {
    showing_errors(this, [this] { FormClose(); });
    event->accept();
}

void TForm1::FormCreate() {
    const SettingsIni ini;
    move(ini.integer("Positions", "FormLeft", 241), ini.integer("Positions", "FormTop", 85));
    resize(ini.integer("Size", "FormWidth", 987), ini.integer("Size", "FormHeight", 667));
    for (const auto& [key, box, fallback] : stored_texts) set_text(this->*box, ini.text("Text", key, fallback));
}

void TForm1::FormClose() {
    SettingsIni ini;
    ini.set("Positions", "FormTop", std::to_string(y()));
    ini.set("Positions", "FormLeft", std::to_string(x()));
    ini.set("Size", "FormHeight", std::to_string(height()));
    ini.set("Size", "FormWidth", std::to_string(width()));
    for (const StoredText& stored : stored_texts) ini.set("Text", stored.key, text(this->*stored.box));
    ini.save();
}

// Read from the boxes at each call, so an edit counts at once, without a save.
Directories TForm1::directories() const {
    return {.tools = text(Edit9), .target = text(Edit8), .pulldown = text(Edit12), .audio = text(Edit15)};
}

bool TForm1::choose_directory_into(QLineEdit* box) {
    const auto folder = ChooseDirectory(this);
    // Cancelling leaves the box as it was and returns false, so a caller can stop there.
    if (folder) set_text(box, *folder);
    return folder.has_value();
}

}  // namespace zorbel
