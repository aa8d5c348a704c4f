/*
 * Applies the shown profile: saves the settings and profiles, sets the desktop mouse settings,
 * then starts the device write. The write's callback unlocks the interface, restores the busy flag
 * and reports the outcome.
 */
#include "state/apply_profile.h"

#include "device/desktop_mouse_settings.h"
#include "device/profile_writer.h"
#include "profiles/profile_storage.h"
#include "state/app_state.h"

namespace halcyrix {

ApplyOutcome ApplyProfile(AppState& state, ProfileWriter& writer, InterfaceLock& lock, DesktopMouseSettings& desktop,
                  std::function<void(const ApplyOutcome&)> done)
{
    // Keeps the earlier flag so that the callback restores it rather than clearing it.
    const bool wasBusy = std::exchange(state.Profiles.ProfileBusy, true);
    lock.LockInterface(false);

    ApplyOutcome outcome;
    state.Settings.CurrentProfile = state.Profiles.ActiveProfile;
    outcome.SettingsSaved = SaveProfileSettings(state.Folders, state.Settings);
    ApplyWindowsMouseSettings(desktop, state.CurrentRecord());
    outcome.ProfilesSaved = SaveProfiles(state.Profiles, state.Folders.ProfileFolder(), -1);
    for (const auto& file : UnreadProfileFiles(state.Profiles, state.Folders.ProfileFolder()))
        outcome.ProfilesLeftUnread.push_back(file.filename().string());

    // The outcome is copied in, but state and lock are held by reference and must outlive the
    // write.
    writer.Write([&state, &lock, wasBusy, outcome, done = std::move(done)](SendResult result) mutable {
        lock.LockInterface(true);
        state.Profiles.ProfileBusy = wasBusy;
        outcome.Device = result;
        if (done)
            done(outcome);
    });
    return outcome;
}

} // namespace halcyrix
