#include "frontend/window/browser.h"

#include <QFileInfo>
#include <QProcess>

namespace zorbel {

// The opener may stay until the browser ends, so it is never waited for, and it outlives the window.
void open_in_browser(const QUrl& page, QObject* context, const std::function<void()>& failed) {
    if (page.isLocalFile() && !QFileInfo(page.toLocalFile()).isFile()) return failed();
    auto* opener = new QProcess;
    opener->setProgram("xdg-open");
    opener->setArguments({page.toString()});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, context, [failed](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) failed();
    });
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    QObject::connect(opener, &QProcess::errorOccurred, context, [opener, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        opener->deleteLater();
        failed();
    });
    opener->start();
}

}  // namespace zorbel
