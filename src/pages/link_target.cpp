#include "pages/link_target.h"

#include <QDir>
#include <QRegularExpression>

namespace halcyrix {

QUrl LinkTarget(const QString& link, const QString& programFolder)
{
    const QString text = link.trimmed();
    if (text.isEmpty())
        return {};
    // Only these schemes make a URL: any other colon belongs to a file name.
    static const QRegularExpression scheme(QStringLiteral("^(https?|ftp|mailto|file):"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (scheme.match(text).hasMatch())
        return QUrl(text);
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + text);
    if (QDir::isAbsolutePath(text))
        return QUrl::fromLocalFile(QDir::cleanPath(text));
    // cleanPath folds . and .. parts, so docs/../help.pdf under /opt/app becomes
    // /opt/app/help.pdf.
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(programFolder).absoluteFilePath(text)));
}

} // namespace halcyrix
