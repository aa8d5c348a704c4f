#include "focus/linked_program.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace halcyrix {

namespace {

// Wine's loaders, and the names Proton's builds give them.
constexpr std::array kLoaderNames = {"wine", "wine64", "wine-preloader", "wine64-preloader", "wineserver"};

// The file name without folder (Windows folders too) and without ".exe".
QString ProgramNameOf(const QString& path)
{
    QString name = path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

bool NameMatches(const QString& linkedPath, const QStringList& names)
{
    const QString wanted = ProgramNameOf(linkedPath);
    if (wanted.isEmpty())
        return false;
    for (const QString& name : names)
        if (ProgramNameOf(name).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A Windows path, as older profile files hold (C:\Games\x.exe, C:/Games/x.exe,
// \\server\games\x.exe): it names the program that Wine runs, not a file here.
bool IsWindowsPath(const QString& path)
{
    if (path.startsWith(QLatin1String("\\\\")))
        return true;
    if (path.size() < 3 || path[1] != QLatin1Char(':') || (path[2] != QLatin1Char('\\') && path[2] != QLatin1Char('/')))
        return false;
    const char16_t drive = path[0].toLower().unicode();
    return drive >= u'a' && drive <= u'z';
}

} // namespace

QString ProcessExecutable(std::int64_t pid)
{
    if (pid <= 0 || pid > 0x3FFFFFFF)  // the kernel's own limit on process ids
        return {};
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
}

QString CanonicalFilePath(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool IsProgramLoader(const QString& exePath)
{
    const QString name = exePath.mid(exePath.lastIndexOf(QLatin1Char('/')) + 1);
    for (const char* loader : kLoaderNames)
        if (name == QLatin1String(loader))
            return true;
    return false;
}

std::optional<int> LinkedProfileOf(const WindowIdentity& window, const ProfileTable& profiles,
                                   const PathResolver& resolve)
{
    const bool byName = window.ExePath.isEmpty() || IsProgramLoader(window.ExePath);
    const QString exe = byName ? QString() : resolve(window.ExePath);
    for (int i = 0; i < kProfileCount; ++i) {
        const QString linked = QString::fromStdU16String(profiles[static_cast<std::size_t>(i)].LinkedExePath.text());
        // A relative path would be found through this program's working
        // folder, which has nothing to do with the program it links.
        const bool absolute = linked.startsWith(QLatin1Char('/'));
        if (!absolute && !IsWindowsPath(linked))
            continue;
        if (byName ? NameMatches(linked, window.Names) : absolute && resolve(linked) == exe)
            return i;
    }
    return std::nullopt;
}

} // namespace halcyrix
