/*
 * Loads, saves, imports and exports profile records as Default1.pro to Default5.pro in the profile
 * folder. LoadProfiles runs LoadOne for each selected profile. LoadOne gives LoadStoredFile
 * callbacks to parse, reset or rewrite that profile, and records in Unread whether its file was
 * left alone. SaveProfiles then skips those profiles, so their files are not overwritten.
 * LoadProfiles and SaveProfiles hold ProfileBusy while they run.
 */
#include "profiles/profile_storage.h"

#include "platform/file_io.h"
#include "profiles/factory_profile.h"

#include <cerrno>
#include <string>

namespace halcyrix {

namespace {

std::optional<ProfileRecord> ReadProfileFile(const std::filesystem::path& path)
{
    const FileRead read = ReadDataFile(path, kProfileRecordSize);
    if (!read.Ok())
        return std::nullopt;
    return ParseProfileImage(read.Bytes);
}

// Refreshes the checksum in the caller's record itself before writing; callers treat the returned
// code as success only when it is 0.
int WriteProfileFile(ProfileRecord& record, const std::filesystem::path& path)
{
    record.Checksum = ProfileChecksum(record);
    return WriteFile(path, BytesOf(record));
}

ProfileFileOutcome LoadOne(ProfileSet& profiles, const std::filesystem::path& folder, int i)
{
    const auto path = ProfileFilePath(folder, i);
    ProfileRecord& slot = profiles.Table[static_cast<std::size_t>(i)];
    const StoredFileHandlers handlers{
        [&slot](std::span<const std::uint8_t> bytes) {
            std::string problem = ProfileImageProblem(bytes);
            // An empty problem means ParseProfileImage has just accepted these same bytes, so the
            // optional it returns here holds a record.
            if (problem.empty())
                slot = *ParseProfileImage(bytes);
            return problem;
        },
        [&profiles, i] { ResetProfiles(profiles.Table, profiles.ProfileBusy, i); },
        [&] {
            // Writes the slot only if creating the folder returned 0.
            const int error = CreateFolder(folder);
            return error != 0 ? error : WriteProfileFile(slot, path);
        },
    };
    ProfileFileOutcome outcome;
    // Assigns only the base part of the outcome; the index is filled in next.
    static_cast<StoredFileOutcome&>(outcome) = LoadStoredFile(path, kProfileRecordSize, handlers);
    outcome.Index = i;
    // Set or cleared on every load, so a file that can be read again loses its mark.
    profiles.Unread[static_cast<std::size_t>(i)] = outcome.State == StoredFileState::LeftAlone;
    return outcome;
}

} // namespace

std::filesystem::path ProfileFilePath(const std::filesystem::path& profileFolder, int index)
{
    return profileFolder / ("Default" + std::to_string(index + 1) + ".pro");
}

std::vector<ProfileFileOutcome> LoadProfiles(ProfileSet& profiles, const std::filesystem::path& profileFolder,
                                             int index, int currentProfile, int currentDpi)
{
    std::vector<ProfileFileOutcome> outcomes;
    const auto [first, last] = SelectProfiles(index);
    if (first > last)
        return outcomes;
    const ProfileBusyScope busy(profiles.ProfileBusy);

    for (int i = first; i <= last; ++i)
        outcomes.push_back(LoadOne(profiles, profileFolder, i));

    // The level the mouse reported last is what it runs now; the file keeps
    // its own value until the next apply.
    if (currentDpi >= 0 && currentDpi < kCpiLevelCount && currentProfile >= 0 && currentProfile < kProfileCount)
        profiles.Table[static_cast<std::size_t>(currentProfile)].CurrentCpiLevel = static_cast<std::uint8_t>(currentDpi);
    // The CPI-level override above also comes after every load, so freshly read files cannot undo
    // it; a currentProfile outside 0..4 changes neither the level nor ActiveProfile.
    if (currentProfile >= 0 && currentProfile < kProfileCount)
        profiles.ActiveProfile = currentProfile;
    return outcomes;
}

bool SaveProfiles(ProfileSet& profiles, const std::filesystem::path& profileFolder, int index)
{
    const auto [first, last] = SelectProfiles(index);
    if (first > last)
        return false;
    const ProfileBusyScope busy(profiles.ProfileBusy);
    if (!EnsureFolder(profileFolder))
        return false;

    bool allSaved = true;
    for (int i = first; i <= last; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Unread profiles are skipped without counting as failures, and a failed write does not
        // stop the remaining writes.
        if (!profiles.Unread[slot])
            allSaved &= WriteProfileFile(profiles.Table[slot], ProfileFilePath(profileFolder, i)) == 0;
    }
    return allSaved;
}

std::vector<std::filesystem::path> UnreadProfileFiles(const ProfileSet& profiles,
                                                      const std::filesystem::path& profileFolder)
{
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < kProfileCount; ++i) {
        if (profiles.Unread[static_cast<std::size_t>(i)])
            files.push_back(ProfileFilePath(profileFolder, i));
    }
    return files;
}

bool ExportProfile(ProfileSet& profiles, const std::filesystem::path& path)
{
    return WriteProfileFile(profiles.Active(), path) == 0;
}

std::string ProfileImageProblem(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != kProfileRecordSize)
        return WrongSize(bytes.size(), kProfileRecordSize);
    // Reached only when the size is right, so a failed parse here means the checksum did not
    // match.
    if (!ParseProfileImage(bytes))
        return "has a wrong checksum";
    return {};
}

bool ImportProfile(ProfileSet& profiles, const std::filesystem::path& path)
{
    const auto record = ReadProfileFile(path);
    if (!record)
        return false;
    // Replaces the whole active record in memory; no profile file is written.
    profiles.Active() = *record;
    return true;
}

} // namespace halcyrix
