/*
 * Reads the program's settings from config.ini and writes single keys back to it, and does the
 * same for the separate DPI file. When writable, LoadConfiguration first copies the factory file
 * into place if none exists. It then reads every key through a NumberReader, which records added,
 * malformed and unwritten keys in the returned report, and whose writeBack flag is set only when
 * the file is both writable and readable. Each Save function opens config.ini afresh and writes
 * only its own keys, so it does not rely on an earlier load.
 */
#include "app/app_settings.h"

#include "device/receiver_identity.h"
#include "app/settings_keys.h"

#include <algorithm>
#include <cstdint>
#include <unistd.h>

namespace halcyrix {

namespace {

// True only when the factory file was copied; an existing config.ini or a failed copy gives false,
// with errors kept in ec rather than thrown.
bool CopyFactorySettings(const DataFolders& folders)
{
    // Never replaces an existing config.ini.
    std::error_code ec;
    if (std::filesystem::exists(folders.ConfigIni(), ec))
        return false;
    return std::filesystem::copy_file(folders.FactoryConfigIni(), folders.ConfigIni(), ec);
}

} // namespace

int BatteryRawOfVoltage(int voltage, int detectPercent)
{
    // Settings are user text: keep the product in range before scaling. Any
    // product above 20000 already scales past 255.
    const std::int64_t product = std::clamp<std::int64_t>(std::int64_t{voltage} * detectPercent, -1, 20001);
    // Example: 300 × 50 = 15000, and 15000 × 255 / 18000 = 212. For 420 × 50 = 21000, the product
    // clamps to 20001 and scales to 283, which then clamps to 255. A negative product becomes -1
    // and divides to 0.
    return static_cast<int>(std::clamp<std::int64_t>(product * 255 / 18000, 0, 255));
}

LoadedConfiguration LoadConfiguration(const DataFolders& folders, ConfigAccess access)
{
    LoadedConfiguration result;
    ConfigLoadReport& report = result.Report;
    AppSettings& s = result.Settings;

    const bool writable = access == ConfigAccess::ReadWrite;
    if (writable)
        report.CopiedFactorySettings = CopyFactorySettings(folders);
    std::error_code ec;
    // Read-only access with no config.ini falls back to the factory file; writable access has just
    // tried to copy it, so it reads config.ini.
    const bool useFactory = !writable && !std::filesystem::exists(folders.ConfigIni(), ec);

    IniFile file(useFactory ? folders.FactoryConfigIni() : folders.ConfigIni());
    NumberReader numbers{file, report.KeysAdded, report.MalformedKeys, &report.KeysNotWritten};
    // Something that is there but cannot be read is never written over.
    const bool readable = file.Problem() == FileProblem::None || file.Problem() == FileProblem::Missing;
    if (!readable)
        report.Problem = file.DescribeProblem();
    // An empty or missing file is not reported as lacking the section; only a file with text but
    // without the setting section is.
    report.MissingSection = readable && !file.Text().empty() && !file.HasSection(kSettingSection);
    numbers.writeBack = writable && readable;
    s.Vid = numbers.Read("VID", DefaultVid, NumberFormat::Hex);
    s.Pid = numbers.Read("PID", DefaultPid, NumberFormat::Hex);
    s.CurrentProfile = numbers.Read("CurrentProfile", 0);
    s.WwwLink = file.ReadString(kSettingSection, "WWW");
    s.HelpLink = file.ReadString(kSettingSection, "Help");
    s.Language = numbers.Read("Language", -1);
    s.DpiIndicator = numbers.Read("DPI Indicator", 0);
    s.BatteryNotification = numbers.Read("BatteryNotification", 1);
    const int maxVoltage = numbers.Read("BatteryMaxVol", 420);
    const int minVoltage = numbers.Read("BatteryMinVol", 300);
    const int detectPercent = numbers.Read("BatteryDetectPercent", 50);
    s.BatteryValidMin = numbers.Read("BatteryValidMin", 0);
    s.BatteryValidMax = numbers.Read("BatteryValidMax", 249);

    s.BatteryLowRaw = BatteryRawOfVoltage(minVoltage, detectPercent);
    // High is kept at or above low; with the defaults, low is 212 and high is 255.
    s.BatteryHighRaw = std::max(BatteryRawOfVoltage(maxVoltage, detectPercent), s.BatteryLowRaw);

    // Every user of the index needs 0..4; a stray value falls back to the
    // first profile and the file keeps its text until the next apply.
    if (s.CurrentProfile < 0 || s.CurrentProfile > 4)
        s.CurrentProfile = 0;
    return result;
}

bool SaveProfileSettings(const DataFolders& folders, const AppSettings& settings)
{
    IniFile file(folders.ConfigIni());
    // Both writes run before the &&, so a failed first write does not skip the second.
    const bool profile = file.WriteString(kSettingSection, "CurrentProfile", FormatNumber(settings.CurrentProfile, NumberFormat::Decimal));
    const bool indicator = file.WriteString(kSettingSection, "DPI Indicator", FormatNumber(settings.DpiIndicator, NumberFormat::Decimal));
    return profile && indicator;
}

bool SaveBatteryNotification(const DataFolders& folders, const AppSettings& settings)
{
    IniFile file(folders.ConfigIni());
    return file.WriteString(kSettingSection, "BatteryNotification",
                            FormatNumber(settings.BatteryNotification, NumberFormat::Decimal));
}

bool SaveLanguage(const DataFolders& folders, const AppSettings& settings)
{
    IniFile file(folders.ConfigIni());
    return file.WriteString(kSettingSection, "Language", FormatNumber(settings.Language, NumberFormat::Decimal));
}

int ReadCurrentDpi(const DataFolders& folders)
{
    IniFile file(folders.CurrentDpiIni());
    std::vector<std::string> added;
    std::vector<std::string> malformed;
    NumberReader numbers{file, added, malformed};
    // A missing currentDpi.ini may be written, but a present yet unreadable one is not; -1 means
    // the level is unknown.
    numbers.writeBack = file.Problem() == FileProblem::None || file.Problem() == FileProblem::Missing;
    return numbers.Read("DPI", -1);
}

bool WriteCurrentDpi(const DataFolders& folders, int level)
{
    IniFile file(folders.CurrentDpiIni());
    return file.WriteString(kSettingSection, "DPI", FormatNumber(level, NumberFormat::Decimal));
}

} // namespace halcyrix
