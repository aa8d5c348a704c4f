#pragma once

#include "platform/stored_file.h"
#include "profiles/profile_storage.h"
#include "state/app_settings.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace halcyrix {

// What loading the user's files had to do about damaged or unreadable
// ones: files moved aside (to "<name>.bad") and replaced by defaults, and
// files left as they are because they could not be used, with defaults
// standing in. Gathered while the settings, the profiles and the macro
// library load, so that the user can be told once.
class LoadNotices {
public:
    void AddConfiguration(const DataFolders& folders, const ConfigLoadReport& report);
    // `problem`: why currentDpi.ini was not used (ReadCurrentDpi); empty: nothing to tell.
    void AddCurrentDpi(const DataFolders& folders, const std::string& problem);
    // `defaults`: what stands in ("factory profile 3").
    void AddStoredFile(const std::filesystem::path& path, const StoredFileOutcome& outcome,
                       const std::string& defaults);
    void AddProfiles(const std::filesystem::path& profileFolder, const std::vector<ProfileFileOutcome>& outcomes);

    bool Empty() const { return lines_.empty(); }
    // One line per finding, for standard error.
    const std::vector<std::string>& Lines() const { return lines_; }
    // Writes the lines, each as "halcyrix-mouse: <line>".
    void Write(std::FILE* err) const;
    // The message box's short text in `language` (0 English, 1 Simplified,
    // 2 Traditional Chinese): which files were moved aside, which left alone.
    QString MessageText(int language) const;

private:
    std::vector<std::string> lines_;
    QStringList keptAs_;    // names of the damaged files moved aside
    QStringList leftAlone_; // names of the files left as they are
};

} // namespace halcyrix
