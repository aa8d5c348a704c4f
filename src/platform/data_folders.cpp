#include "platform/data_folders.h"

#include <cstdlib>
#include <unistd.h>

namespace halcyrix {

std::filesystem::path ExecutableFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path UserDataFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / "halcyrix-mouse";
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = (home != nullptr && home[0] == '/') ? home : "/tmp";
    return base / ".config" / "halcyrix-mouse";
}

DataFolders ResolveDataFolders(const std::filesystem::path& exeFolder)
{
    if (::access(exeFolder.c_str(), W_OK) == 0)
        return {exeFolder, exeFolder};
    std::error_code ec;
    const auto user = UserDataFolder();
    std::filesystem::create_directories(user, ec);
    return {exeFolder, user};
}

} // namespace halcyrix
