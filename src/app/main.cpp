// halcyrix-mouse: the configuration utility. For now it performs the
// start-up file work and reports the state of the profiles; the tray and the
// skinned window build on this.

#include "app/app_settings.h"
#include "profiles/profile_storage.h"

#include <iostream>

int main()
{
    using namespace halcyrix;
    const DataFolders folders = ResolveDataFolders(ExecutableFolder());
    const LoadedConfiguration config = LoadConfiguration(folders);
    ProfileSet profiles;
    LoadProfiles(profiles, folders.ProfileFolder(), -1, config.Settings.CurrentProfile, ReadCurrentDpi(folders));
    std::cout << "halcyrix-mouse: data folder " << folders.DataFolder.string() << ", current profile "
              << config.Settings.CurrentProfile + 1 << "\n";
    return 0;
}
