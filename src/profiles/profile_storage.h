#pragma once

#include "platform/stored_file.h"
#include "profiles/profile_set.h"

#include <filesystem>
#include <vector>

namespace halcyrix {

// What loading profile `Index` did; the factory profile stands in for a
// file that was not loaded.
struct ProfileFileOutcome : StoredFileOutcome {
    int Index = 0;
};

// config/Default<i+1>.pro
std::filesystem::path ProfileFilePath(const std::filesystem::path& profileFolder, int index);

// Loads profile `index` (0..4), or all five for a negative index, replacing a
// missing or invalid file by the factory profile. Then a CPI level 0..5 last
// reported by the mouse (`currentDpi`) becomes the current level of profile
// `currentProfile` in memory, and the active profile becomes the current one.
std::vector<ProfileFileOutcome> LoadProfiles(ProfileSet& profiles, const std::filesystem::path& profileFolder,
                                             int index, int currentProfile, int currentDpi);

// Saves profile `index` (all five when negative) with fresh checksums. A
// profile whose file could not be read at the last load is left alone (see
// ProfileSet::Unread and UnreadProfileFiles); true when every other selected
// file was written.
bool SaveProfiles(ProfileSet& profiles, const std::filesystem::path& profileFolder, int index);

// The files of the profiles that a save leaves alone because they could not
// be read.
std::vector<std::filesystem::path> UnreadProfileFiles(const ProfileSet& profiles,
                                                      const std::filesystem::path& profileFolder);

// Writes the active profile to a file of the user's choice.
bool ExportProfile(ProfileSet& profiles, const std::filesystem::path& path);

// Replaces the active profile with a valid profile file; false (and nothing
// changed) for an invalid one.
bool ImportProfile(ProfileSet& profiles, const std::filesystem::path& path);

// Why bytes are no profile file (wrong size, wrong checksum); empty when they are one.
std::string ProfileImageProblem(std::span<const std::uint8_t> bytes);

} // namespace halcyrix
