// halcyrix-mouse: the configuration utility. For now it performs the
// start-up file work and reports the state of the profiles; the tray and the
// skinned window build on this.

#include "app/app_settings.h"
#include "profiles/profile_storage.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace halcyrix;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "Usage: halcyrix-mouse [Hide | Destroy]\n"
                     "  Hide     do not show the window when the receiver is first found\n"
                     "  Destroy  end the running copy of the program\n";
        return 0;
    }
    const DataFolders folders = ResolveDataFolders(ExecutableFolder());
    const LoadedConfiguration config = LoadConfiguration(folders);
    ProfileSet profiles;
    LoadProfiles(profiles, folders.ProfileFolder(), -1, config.Settings.CurrentProfile, ReadCurrentDpi(folders));
    std::cout << "halcyrix-mouse: data folder " << folders.DataFolder.string() << ", current profile "
              << config.Settings.CurrentProfile + 1 << "\n";
    return 0;
}
