// The page "Setup", with the tools directory.
#include "frontend/window/form.h"

namespace zorbel {

// Edit9 is read anew at each use, for example to find MediaInfo.exe and pskill.bat or to fill the
// script options, so a new path counts from the next click on.
QLayout* TForm1::setup_page() {
    bind({{Button24, &TForm1::Button24Click}});
    QLayout* path = column({
        paragraph("This page sets the home path of Zorbel, where it finds the encoder, the tools and the plugins."),
        row({Button24, Edit9}),
        note(R"(The default, C:\program files\zorbel\, stands for the folder that this program runs from. )"
             "Change it only if the tools are installed in another folder."),
    });
    return column({group("Tools Directory", path), space()});
}

void TForm1::Button24Click() { choose_directory_into(Edit9); }

}  // namespace zorbel
