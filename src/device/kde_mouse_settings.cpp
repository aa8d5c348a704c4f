/*
 * Reads and writes Plasma's wheel scroll lines in a kdeglobals file, and builds the desktop
 * settings object for the running session. Reading treats a missing file or a missing key as
 * Plasma's default of three lines. It treats any other file problem, or text that is not a whole
 * positive number, as unknown. Writing goes through IniFile and calls the notify callback only
 * after the write succeeds, so running applications reload. MakeDesktopMouseSettings picks this
 * class or NoDesktopMouseSettings from XDG_CURRENT_DESKTOP.
 */
#include "device/kde_mouse_settings.h"

#include "platform/ini_file.h"

#include <QProcess>
#include <QStandardPaths>

#include <charconv>

namespace halcyrix {

namespace {

constexpr std::string_view kGroup = "KDE";
constexpr std::string_view kWheelKey = "WheelScrollLines";
constexpr int kPlasmaDefaultLines = 3;

// The whole text must parse, so "5" gives 5, while "5 ", "+5", "abc", "0" or "-2" give nullopt;
// from_chars skips no leading whitespace either.
std::optional<int> ParseLines(const std::string& text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1)
        return std::nullopt;
    return value;
}

} // namespace

KdeMouseSettings::KdeMouseSettings(std::filesystem::path kdeglobals, std::function<void()> notify)
    : kdeglobals_(std::move(kdeglobals)), notify_(std::move(notify))
{
}

std::optional<int> KdeMouseSettings::WheelScrollLines()
{
    const IniFile file(kdeglobals_);
    // Only a missing file stands for the default; a file that exists but cannot be read gives an
    // unknown value rather than a guess.
    if (file.Problem() == FileProblem::Missing)
        return kPlasmaDefaultLines;
    if (file.Problem() != FileProblem::None)
        return std::nullopt;
    if (!file.HasKey(kGroup, kWheelKey))
        return kPlasmaDefaultLines;
    // Text Plasma would not take either is not ours to replace.
    return ParseLines(file.ReadString(kGroup, kWheelKey));
}

bool KdeMouseSettings::SetWheelScrollLines(int lines)
{
    IniFile file(kdeglobals_);
    // The value goes out as decimal text, and a failed write tells no application to reload.
    if (!file.WriteString(kGroup, kWheelKey, std::to_string(lines)))
        return false;
    if (notify_)
        notify_();
    return true;
}

void NotifyKdeMouseSettingsChanged()
{
    // KGlobalSettings.notifyChange(SettingsChanged = 3, SETTINGS_MOUSE = 0).
    QProcess::startDetached(QStringLiteral("dbus-send"),
                            {QStringLiteral("--session"), QStringLiteral("--type=signal"),
                             QStringLiteral("/KGlobalSettings"), QStringLiteral("org.kde.KGlobalSettings.notifyChange"),
                             QStringLiteral("int32:3"), QStringLiteral("int32:0")});
}

std::unique_ptr<DesktopMouseSettings> MakeDesktopMouseSettings(const QProcessEnvironment& environment)
{
    // Each colon-separated entry is compared, ignoring case, so a value such as "X:kde" matches;
    // an unset variable splits into one empty entry and matches nothing.
    const QStringList desktops = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'));
    if (!desktops.contains(QStringLiteral("KDE"), Qt::CaseInsensitive))
        return std::make_unique<NoDesktopMouseSettings>();
    // kdeglobals is looked for in the user's writable generic configuration folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<KdeMouseSettings>(std::filesystem::path(folder.toStdString()) / "kdeglobals",
                                              NotifyKdeMouseSettingsChanged);
}

} // namespace halcyrix
