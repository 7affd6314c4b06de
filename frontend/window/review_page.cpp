// The page "Review Templates/avs", a plain editor for templates and scripts.
#include <QStringDecoder>

#include "frontend/window/form.h"

namespace zorbel {
namespace {

// A file that is not UTF-8 most likely comes from Windows.
QString decoded(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(bytes));
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

}  // namespace

QLayout* TForm1::review_page() {
    bind({{Button10, &TForm1::Button10Click},
          {Button22, &TForm1::Button22Click},
          {Button36, &TForm1::Button36Click},
          {Button37, &TForm1::Button37Click}});
    return column({row({Button36, Button37, space(), Button10, Button22}), Memo2});
}

void TForm1::load_review(FileDialog& dialog) {
    if (const auto file = dialog.Execute(this)) Memo2->setPlainText(decoded(load_text(*file)));
}

void TForm1::save_review(FileDialog& dialog) {
    if (const auto file = dialog.Execute(this)) save_text(*file, text(Memo2));
}

void TForm1::Button36Click() { load_review(OpenDialog2); }
void TForm1::Button37Click() { save_review(SaveDialog3); }
void TForm1::Button10Click() { load_review(OpenDialog3); }
void TForm1::Button22Click() { save_review(SaveDialog4); }

}  // namespace zorbel
