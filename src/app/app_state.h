#pragma once

#include "app/app_settings.h"
#include "platform/data_folders.h"
#include "profiles/profile_set.h"

namespace halcyrix {

// The application's state: one instance for the program, a fresh one per test.
struct AppState {
    DataFolders Folders;
    AppSettings Settings;
    ProfileSet Profiles;
    // The CPI level the mouse reported last (currentDpi.ini), -1 when unknown.
    int CurrentDpi = -1;
    // True once start-up has succeeded; device events are ignored before.
    bool AppReady = false;
    // True once the program is ending; waits for the mouse give up.
    bool Terminating = false;

    ProfileRecord& CurrentRecord()
    {
        return Profiles.Table[static_cast<std::size_t>(Settings.CurrentProfile)];
    }
};

} // namespace halcyrix
