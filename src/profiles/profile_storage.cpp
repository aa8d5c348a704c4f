#include "profiles/profile_storage.h"

#include "platform/file_io.h"
#include "profiles/factory_profile.h"

#include <string>

namespace halcyrix {

namespace {

std::optional<ProfileRecord> ReadProfileFile(const std::filesystem::path& path)
{
    const auto bytes = ReadFileLimited(path, kProfileRecordSize + 1);
    if (!bytes)
        return std::nullopt;
    return ParseProfileImage(*bytes);
}

bool WriteProfileFile(ProfileRecord& record, const std::filesystem::path& path)
{
    record.Checksum = ProfileChecksum(record);
    return WriteFileAtomically(path, BytesOf(record));
}

ProfileFileOutcome LoadOne(ProfileSet& profiles, const std::filesystem::path& folder, int i)
{
    const auto path = ProfileFilePath(folder, i);
    if (auto record = ReadProfileFile(path)) {
        profiles.Table[static_cast<std::size_t>(i)] = *record;
        return {i, ProfileFileState::Loaded, false};
    }
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    if (existed)
        KeepRejectedFile(path);
    ResetProfiles(profiles.Table, profiles.ProfileBusy, i);
    const bool saved = SaveProfiles(profiles, folder, i);
    return {i, existed ? ProfileFileState::Replaced : ProfileFileState::Created, saved};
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
    for (int i = first; i <= last; ++i)
        allSaved &= WriteProfileFile(profiles.Table[static_cast<std::size_t>(i)], ProfileFilePath(profileFolder, i));
    return allSaved;
}

bool ExportProfile(ProfileSet& profiles, const std::filesystem::path& path)
{
    return WriteProfileFile(profiles.Active(), path);
}

bool ImportProfile(ProfileSet& profiles, const std::filesystem::path& path)
{
    const auto record = ReadProfileFile(path);
    if (!record)
        return false;
    profiles.Active() = *record;
    return true;
}

} // namespace halcyrix
