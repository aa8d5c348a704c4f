#pragma once

#include "platform/data_folders.h"

#include <string>
#include <vector>

namespace halcyrix {

// The values of config.ini.
struct AppSettings {
    int Vid = 0;
    int Pid = 0;
    int CurrentProfile = 0;
    std::string WwwLink;
    std::string HelpLink;
    int Language = -1;
    int DpiIndicator = 0;
    // Whether the desktop is told when the mouse's battery runs low.
    int BatteryNotification = 1;
    // Whether profiles follow the program in front ("FollowActiveProgram");
    // on unless the user turned it off, and only written when turned.
    int FollowActiveProgram = 1;
    int BatteryValidMin = 0;
    int BatteryValidMax = 249;
    // Raw 8-bit battery samples for empty and full, computed at load.
    int BatteryLowRaw = 0;
    int BatteryHighRaw = 0;
};

// What loading the configuration did to the files, for diagnosis.
struct ConfigLoadReport {
    bool CopiedFactorySettings = false;
    // Why config.ini could not be created from config-set.ini ("No space
    // left on device"); the factory settings are then read and nothing is
    // written, so that the next start copies them again.
    std::string CopyProblem;
    // Why config.ini was not read although something is there ("cannot be
    // read (Permission denied)", "is larger than ..."); the defaults are used
    // and the file is left alone. Empty when it was read or is missing.
    std::string Problem;
    // config.ini has text but no "Setting" section: none of it is read.
    bool MissingSection = false;
    std::vector<std::string> KeysAdded;
    // Keys whose text is not a number: the default is used and the user's
    // text is left in the file.
    std::vector<std::string> MalformedKeys;
    // Missing keys that could not be added: the file could not be written.
    std::vector<std::string> KeysNotWritten;
};

struct LoadedConfiguration {
    AppSettings Settings;
    ConfigLoadReport Report;
};

// The raw sample for a voltage in 10 mV units when `detectPercent` percent of
// it reaches the mouse's measuring input; clamped to 0..255.
int BatteryRawOfVoltage(int voltage, int detectPercent);

enum class ConfigAccess {
    ReadWrite,  // the program's start-up: create and complete config.ini
    ReadOnly,   // diagnosis tools: read config.ini (or config-set.ini), write nothing
};

// Copies config-set.ini to config.ini when there is none yet, reads every key
// (writing back defaults for missing numeric keys) and computes the battery
// thresholds. A CurrentProfile outside 0..4 is taken as 0.
LoadedConfiguration LoadConfiguration(const DataFolders& folders, ConfigAccess access = ConfigAccess::ReadWrite);

// Writes "CurrentProfile" and "DPI Indicator".
bool SaveProfileSettings(const DataFolders& folders, const AppSettings& settings);
bool SaveBatteryNotification(const DataFolders& folders, const AppSettings& settings);
bool SaveLanguage(const DataFolders& folders, const AppSettings& settings);
bool SaveFollowActiveProgram(const DataFolders& folders, const AppSettings& settings);

// What reading currentDpi.ini found.
struct CurrentDpiFile {
    int Level = -1;
    bool Created = false;  // there was none, and one was written
    bool Malformed = false;  // its "DPI" is not a number
    // Why the file is not used: "is not a regular file", "cannot be read
    // (...)", "could not be created (No space left on device)".
    std::string Problem;
};

// Reads currentDpi.ini, creating a missing one (or a missing "DPI" key) with -1.
CurrentDpiFile LoadCurrentDpi(const DataFolders& folders);

// The CPI level the mouse last reported (0..5), or -1; currentDpi.ini key "DPI".
int ReadCurrentDpi(const DataFolders& folders);
// The same, saying in `problem` why the file's value could not be used (the
// file cannot be read, or "DPI" is no number); empty otherwise.
int ReadCurrentDpi(const DataFolders& folders, std::string& problem);
bool WriteCurrentDpi(const DataFolders& folders, int level);

} // namespace halcyrix
