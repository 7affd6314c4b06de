// Zorbel, the batch front end of Movra.
#include <QApplication>

#include "frontend/window/form.h"

int main(int argc, char** argv) {
    const QApplication application(argc, argv);
    QApplication::setApplicationName(zorbel::application_title);
    zorbel::showing_errors(nullptr, [] {
        zorbel::TForm1 Form1;
        Form1.show();
        QApplication::exec();
    });
    return 0;
}
