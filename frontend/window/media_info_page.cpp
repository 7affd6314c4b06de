// The page "Media Info", which reports on the files of a folder.
#include "frontend/window/captured_runner.h"
#include "frontend/window/form.h"

namespace zorbel {

QLayout* TForm1::media_info_page() {
    bind({{Button45, &TForm1::Button45Click}, {Button46, &TForm1::Button46Click}});
    return column({row({Button45, Edit31, Button46}), Memo3});
}

void TForm1::Button45Click() { choose_directory_into(Edit31); }

void TForm1::Button46Click() {
    const FileIn tool{text(Edit9), "MediaInfo.exe"};
    RunCapturedBatch(quoted_path(tool.path()) + quoted_path(text(Edit31)), tool.directory, Memo3);
}

}  // namespace zorbel
