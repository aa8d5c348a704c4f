#pragma once

#include "device/battery_indicator.h"
#include "device/profile_writer.h"
#include "device/receiver_identity.h"
#include "platform/data_folders.h"
#include "profiles/profile_set.h"
#include "state/app_settings.h"

namespace halcyrix {

// The application's state: one instance for the program, a fresh one per test.
struct AppState {
    DataFolders Folders;
    AppSettings Settings;
    ProfileSet Profiles;
    // The CPI level the mouse reported last (currentDpi.ini), -1 when unknown.
    int CurrentDpi = -1;
    // Whether this desktop tells the program which window is active, so that
    // profiles can follow the program in front; false until a source says so.
    bool FollowingAvailable = false;

    ProfileRecord& CurrentRecord()
    {
        return Profiles.Table[static_cast<std::size_t>(Settings.CurrentProfile)];
    }
    const ProfileRecord& CurrentRecord() const
    {
        return Profiles.Table[static_cast<std::size_t>(Settings.CurrentProfile)];
    }
};

// What the device link takes from the settings.
ReceiverIdentity ReceiverIdentityOf(const AppSettings& settings);
BatteryThresholds BatteryThresholdsOf(const AppSettings& settings);
// The applied profile as a write sends it: the current profile and the
// "DPI Indicator" setting, read when asked.
ProfileSource AppliedProfileOf(const AppState& state);

} // namespace halcyrix
