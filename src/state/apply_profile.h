#pragma once

#include "device/send_result.h"

#include <functional>
#include <string>
#include <vector>

namespace halcyrix {

struct AppState;
class DesktopMouseSettings;
class ProfileWriter;

// Disables the main window (and the tray) while a profile is written.
class InterfaceLock {
public:
    virtual ~InterfaceLock() = default;
    virtual void LockInterface(bool enable) = 0;
};

// What an Apply did at each step, so that the window can say what failed.
struct ApplyOutcome {
    bool SettingsSaved = false;  // CurrentProfile and "DPI Indicator" in config.ini
    bool ProfilesSaved = false;  // all five profile files, but those left unread
    // Profile files that could not be read when they were loaded, so they
    // were not written over (their names).
    std::vector<std::string> ProfilesLeftUnread;
    SendResult Device = SendResult::NoReceiver;
};

// The Apply of OK, Apply and a confirmed reset: the shown profile becomes the
// current one and is saved with the settings, its desktop settings are
// applied, all five profiles are saved, and the profile is written to the
// mouse. The interface stays locked and the profiles busy until the write
// has ended; then `done` gets the outcome. The files are saved whatever
// happens with the mouse. Returns what was saved, before the write (its
// Device is not known yet).
ApplyOutcome ApplyProfile(AppState& state, ProfileWriter& writer, InterfaceLock& lock, DesktopMouseSettings& desktop,
                  std::function<void(const ApplyOutcome&)> done = {});

} // namespace halcyrix
