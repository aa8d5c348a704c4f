#include "focus/kwin_script.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace halcyrix {

namespace {

// The kernel's own limit on process ids.
constexpr std::int64_t kMaxPid = 0x400000;
// Longer than any linked program's file name; longer names are refused.
constexpr qsizetype kMaxNameLength = 1024;

// A JavaScript string literal holding `text`, quoted and escaped.
QString ScriptString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

std::optional<std::int64_t> PidOf(const QVariant& value)
{
    bool ok = false;
    std::int64_t pid = -1;  // refused unless a case below reads an id
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        if (const qulonglong number = value.toULongLong(&ok); ok && number <= qulonglong(kMaxPid))
            pid = static_cast<std::int64_t>(number);
        break;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
        if (const qlonglong number = value.toLongLong(&ok); ok)
            pid = number;
        break;
    case QMetaType::Double:
        // Script numbers may arrive as doubles; only whole ones are ids.
        if (const double number = value.toDouble(); std::isfinite(number) && number == std::floor(number) &&
                                                     std::abs(number) <= double(kMaxPid))
            pid = static_cast<std::int64_t>(number);
        break;
    case QMetaType::QString:
        if (const qlonglong number = value.toString().toLongLong(&ok); ok)
            pid = number;
        break;
    default:
        break;
    }
    if (pid < 0 || pid > kMaxPid)
        return std::nullopt;
    return pid;
}

std::optional<QString> NameOf(const QVariant& value)
{
    QString name;
    if (value.metaType().id() == QMetaType::QString)
        name = value.toString();
    else if (value.metaType().id() == QMetaType::QByteArray)
        name = QString::fromUtf8(value.toByteArray());
    else
        return std::nullopt;
    if (name.size() > kMaxNameLength)
        return std::nullopt;
    return name;
}

} // namespace

QString KWinScriptText(const ScriptTarget& target)
{
    // callDBus drops undefined arguments, which would shift the rest: every
    // argument has a value, even without a window. Plasma 5 names the signal
    // clientActivated and keeps resourceClass as bytes.
    return QStringLiteral(
               "// Loaded into KWin by halcyrix-mouse while it runs: tells it which window is active.\n"
               "(function () {\n"
               "    var activated = workspace.windowActivated || workspace.clientActivated;\n"
               "    activated.connect(function (window) {\n"
               "        callDBus(%1, %2, %3, %4,\n"
               "                 window && window.pid ? window.pid : 0,\n"
               "                 window && window.resourceClass ? window.resourceClass : \"\",\n"
               "                 window && window.desktopFileName ? window.desktopFileName : \"\");\n"
               "    });\n"
               "})();\n")
        .arg(ScriptString(target.Service), ScriptString(target.Path), ScriptString(target.Interface),
             ScriptString(target.Method));
}

std::optional<KWinWindow> KWinWindowOf(const QVariantList& arguments)
{
    if (arguments.size() != 3)
        return std::nullopt;
    const auto pid = PidOf(arguments[0]);
    const auto resourceClass = NameOf(arguments[1]);
    const auto desktopFileName = NameOf(arguments[2]);
    if (!pid || !resourceClass || !desktopFileName)
        return std::nullopt;
    return KWinWindow{*pid, *resourceClass, *desktopFileName};
}

WindowIdentity IdentityOf(const KWinWindow& window)
{
    WindowIdentity identity;
    identity.ExePath = ProcessExecutable(window.Pid);
    for (const QString& name : {window.ResourceClass, window.DesktopFileName})
        if (!name.isEmpty() && !identity.Names.contains(name))
            identity.Names.append(name);
    return identity;
}

} // namespace halcyrix
