#include "pages/link_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace halcyrix {

namespace {

// xdg-open that runs a browser itself waits for it; one that fails does so
// at once. Past this it has started something.
constexpr int kOpenerVerdictMs = 10000;

} // namespace

LinkOpener::LinkOpener(Failed failed, QObject* parent)
    : QObject(parent), failed_(std::move(failed)),
      opener_(QStandardPaths::findExecutable(QStringLiteral("xdg-open")))
{
}

LinkOpener::~LinkOpener()
{
    // An opener still waiting for the program it started is let go of; what
    // it started keeps running.
    for (QProcess* process : findChildren<QProcess*>()) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(500);
    }
}

void LinkOpener::Open(const QUrl& target)
{
    if (target.isEmpty())
        return;
    if (target.isLocalFile() && !QFileInfo(target.toLocalFile()).isFile()) {
        failed_(target);
        return;
    }
    if (opener_.isEmpty()) {
        if (!QDesktopServices::openUrl(target))
            failed_(target);
        return;
    }
    auto* process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    const auto failed = [this, target] { failed_(target); };
    connect(process, &QProcess::errorOccurred, this, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        failed();
    });
    connect(process, &QProcess::finished, this, [process, failed](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            failed();
    });
    QTimer::singleShot(kOpenerVerdictMs, process, [this, process] {
        process->disconnect(this);
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
    });
    process->start(opener_, {target.isLocalFile() ? target.toLocalFile() : target.toString(QUrl::FullyEncoded)});
}

} // namespace halcyrix
