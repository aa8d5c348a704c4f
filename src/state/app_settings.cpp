#include "state/app_settings.h"

#include "device/receiver_identity.h"
#include "state/settings_keys.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace halcyrix {

namespace {

// Copies config-set.ini to config.ini when there is none yet; the copy
// appears whole or not at all, so a full disk cannot leave an empty
// config.ini that later starts would take as the user's. Whether it copied;
// `problem` says why a copy that was due failed.
bool CopyFactorySettings(const DataFolders& folders, std::string& problem)
{
    std::error_code ec;
    // Never replaces an existing config.ini, nor whatever stands in its place.
    if (std::filesystem::symlink_status(folders.ConfigIni(), ec).type() != std::filesystem::file_type::not_found)
        return false;
    const FileRead factory = ReadDataFile(folders.FactoryConfigIni(), IniFile::kMaxBytes);
    if (factory.Problem == FileProblem::Missing)
        return false;  // nothing to copy: the defaults go in
    if (!factory.Ok()) {
        problem = folders.FactoryConfigIni().string() + " " + DescribeProblem(factory, IniFile::kMaxBytes);
        return false;
    }
    const int error = CreateNewFile(folders.ConfigIni(), factory.Bytes);
    if (error != 0 && error != EEXIST)  // EEXIST: another copy of the program made it meanwhile
        problem = std::strerror(error);
    return error == 0;
}

} // namespace

int BatteryRawOfVoltage(int voltage, int detectPercent)
{
    // Settings are user text: keep the product in range before scaling. Any
    // product above 20000 already scales past 255.
    const std::int64_t product = std::clamp<std::int64_t>(std::int64_t{voltage} * detectPercent, -1, 20001);
    return static_cast<int>(std::clamp<std::int64_t>(product * 255 / 18000, 0, 255));
}

LoadedConfiguration LoadConfiguration(const DataFolders& folders, ConfigAccess access)
{
    LoadedConfiguration result;
    ConfigLoadReport& report = result.Report;
    AppSettings& s = result.Settings;

    const bool writable = access == ConfigAccess::ReadWrite;
    if (writable)
        report.CopiedFactorySettings = CopyFactorySettings(folders, report.CopyProblem);
    std::error_code ec;
    const bool copyFailed = !report.CopyProblem.empty();
    const bool useFactory = copyFailed || (!writable && !std::filesystem::exists(folders.ConfigIni(), ec));

    IniFile file(useFactory ? folders.FactoryConfigIni() : folders.ConfigIni());
    NumberReader numbers{file, report.KeysAdded, report.MalformedKeys, &report.KeysNotWritten};
    // Something that is there but cannot be read is never written over.
    const bool readable = file.Problem() == FileProblem::None || file.Problem() == FileProblem::Missing;
    if (!readable && !copyFailed)  // else the copy's problem says it
        report.Problem = file.DescribeProblem();
    report.MissingSection = readable && !file.Text().empty() && !file.HasSection(kSettingSection);
    numbers.writeBack = writable && readable && !copyFailed;
    s.Vid = numbers.Read("VID", DefaultVid, NumberFormat::Hex);
    s.Pid = numbers.Read("PID", DefaultPid, NumberFormat::Hex);
    s.CurrentProfile = numbers.Read("CurrentProfile", 0);
    s.WwwLink = file.ReadString(kSettingSection, "WWW");
    s.HelpLink = file.ReadString(kSettingSection, "Help");
    s.Language = numbers.Read("Language", -1);
    s.DpiIndicator = numbers.Read("DPI Indicator", 0);
    s.BatteryNotification = numbers.Read("BatteryNotification", 1);
    // Not written back when missing: a file that never mentions it stays as it was.
    s.FollowActiveProgram = ParseDecimal(file.ReadString(kSettingSection, "FollowActiveProgram")).value_or(1) != 0;
    const int maxVoltage = numbers.Read("BatteryMaxVol", 420);
    const int minVoltage = numbers.Read("BatteryMinVol", 300);
    const int detectPercent = numbers.Read("BatteryDetectPercent", 50);
    s.BatteryValidMin = numbers.Read("BatteryValidMin", 0);
    s.BatteryValidMax = numbers.Read("BatteryValidMax", 249);

    s.BatteryLowRaw = BatteryRawOfVoltage(minVoltage, detectPercent);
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

bool SaveFollowActiveProgram(const DataFolders& folders, const AppSettings& settings)
{
    IniFile file(folders.ConfigIni());
    return file.WriteString(kSettingSection, "FollowActiveProgram",
                            FormatNumber(settings.FollowActiveProgram, NumberFormat::Decimal));
}

CurrentDpiFile LoadCurrentDpi(const DataFolders& folders)
{
    CurrentDpiFile result;
    IniFile file(folders.CurrentDpiIni());
    const bool missing = file.Problem() == FileProblem::Missing;
    // Something that is there but cannot be read is never written over.
    if (!missing && file.Problem() != FileProblem::None) {
        result.Problem = file.DescribeProblem();
        return result;
    }
    std::vector<std::string> added;
    std::vector<std::string> malformed;
    std::vector<std::string> notWritten;
    NumberReader numbers{file, added, malformed, &notWritten};
    result.Level = numbers.Read("DPI", -1);
    result.Created = missing && notWritten.empty();
    result.Malformed = !malformed.empty();
    if (!notWritten.empty())
        result.Problem = std::string(missing ? "could not be created" : "could not be written") + " ("
            + std::strerror(file.WriteError()) + ")";
    return result;
}

int ReadCurrentDpi(const DataFolders& folders) { return LoadCurrentDpi(folders).Level; }

int ReadCurrentDpi(const DataFolders& folders, std::string& problem)
{
    const CurrentDpiFile dpi = LoadCurrentDpi(folders);
    problem = dpi.Problem;
    if (problem.empty() && dpi.Malformed)
        problem = "has a \"DPI\" that is not a number";
    return dpi.Level;
}

bool WriteCurrentDpi(const DataFolders& folders, int level)
{
    IniFile file(folders.CurrentDpiIni());
    return file.WriteString(kSettingSection, "DPI", FormatNumber(level, NumberFormat::Decimal));
}

} // namespace halcyrix
