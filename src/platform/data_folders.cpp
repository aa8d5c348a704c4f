/*
 * Chooses where the program reads its shipped data and writes its own files, working from the
 * program file's folder and the environment; ResolveDataFolders combines the other three functions
 * and creates the per-user folder when that folder is chosen.
 */
#include "platform/data_folders.h"

#include <cstdlib>
#include <unistd.h>

namespace halcyrix {

std::filesystem::path ExecutableFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the working directory stands in; if that also fails, an empty
    // path is returned.
    if (ec)
        return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path UserDataFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute path is taken from either variable; a relative or empty one falls through
    // to HOME and then to /tmp.
    if (xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / "halcyrix-mouse";
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = (home != nullptr && home[0] == '/') ? home : "/tmp";
    return base / ".config" / "halcyrix-mouse";
}

std::filesystem::path InstalledDataFolder(const std::filesystem::path& binFolder)
{
    return binFolder.parent_path() / "share" / "halcyrix-mouse";
}

DataFolders ResolveDataFolders(const std::filesystem::path& binFolder)
{
    std::error_code ec;
    const bool unpacked = std::filesystem::is_directory(binFolder / "skins", ec);
    // Only an unpacked copy keeps its files beside itself: an installed one
    // never writes into the system's folders, not even when run as root.
    if (unpacked && ::access(binFolder.c_str(), W_OK) == 0)
        return {binFolder, binFolder};
    const auto user = UserDataFolder();
    // A failure to create the folder stays in ec and is not reported; the path is returned anyway.
    std::filesystem::create_directories(user, ec);
    return {unpacked ? binFolder : InstalledDataFolder(binFolder), user};
}

} // namespace halcyrix
