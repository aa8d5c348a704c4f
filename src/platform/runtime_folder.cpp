#include "platform/runtime_folder.h"

#include <QDir>

#include <unistd.h>

namespace halcyrix {

QString DefaultRuntimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("halcyrix-mouse"));
    // Without a runtime folder, a folder of this user's own in the shared
    // temporary folder; the check on claiming says so if someone else took it.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("halcyrix-mouse-%1").arg(::geteuid()));
}

} // namespace halcyrix
