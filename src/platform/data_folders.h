#pragma once

#include <filesystem>

namespace halcyrix {

// Where the program reads its shipped data and writes its own files.
// Shipped data (skins, icons, config-set.ini) comes from the program's
// folder: the folder of the program file when it holds skins/ (a copy
// unpacked in a folder of its own), else the installed data folder
// <prefix>/share/halcyrix-mouse beside <prefix>/bin. The files the program
// writes go to the program file's folder for an unpacked copy that may be
// written, otherwise (an installed copy) to $XDG_CONFIG_HOME/halcyrix-mouse.
struct DataFolders {
    std::filesystem::path ExeFolder;
    std::filesystem::path DataFolder;

    std::filesystem::path SkinFolder() const { return ExeFolder / "skins"; }
    std::filesystem::path ProfileFolder() const { return DataFolder / "config"; }
    std::filesystem::path ConfigIni() const { return DataFolder / "config.ini"; }
    std::filesystem::path FactoryConfigIni() const { return ExeFolder / "config-set.ini"; }
    std::filesystem::path CurrentDpiIni() const { return DataFolder / "currentDpi.ini"; }
};

// The folder of the running program file.
std::filesystem::path ExecutableFolder();

// The per-user folder for written files: $XDG_CONFIG_HOME/halcyrix-mouse, or
// ~/.config/halcyrix-mouse.
std::filesystem::path UserDataFolder();

// The installed data folder for a program file in <prefix>/bin.
std::filesystem::path InstalledDataFolder(const std::filesystem::path& binFolder);

// Chooses both folders for the folder of the program file as described
// above, creating the per-user folder when it is needed.
DataFolders ResolveDataFolders(const std::filesystem::path& binFolder);

} // namespace halcyrix
