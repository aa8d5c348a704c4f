#include "mousectl/commands.h"

#include "app/app_settings.h"
#include "macros/macro_library.h"
#include "profiles/profile_storage.h"

#include <ostream>

namespace halcyrix {

namespace {

void PrintConfiguration(const DataFolders& folders, const ConfigLoadReport& report, std::ostream& out)
{
    if (report.CopiedFactorySettings)
        out << "created " << folders.ConfigIni().string() << " from " << folders.FactoryConfigIni().string() << "\n";
    for (const auto& key : report.KeysAdded)
        out << "config.ini: added \"" << key << "\" with its default\n";
    for (const auto& key : report.MalformedKeys)
        out << "config.ini: \"" << key << "\" is not a number; using its default and leaving the text as it is\n";
    if (report.WriteFailed)
        out << "config.ini: could not be written\n";
}

void PrintProfiles(const std::vector<ProfileFileOutcome>& outcomes, const std::filesystem::path& folder,
                   std::ostream& out)
{
    for (const auto& o : outcomes) {
        const auto path = ProfileFilePath(folder, o.Index).string();
        switch (o.State) {
        case ProfileFileState::Loaded:
            out << "loaded " << path << "\n";
            break;
        case ProfileFileState::Created:
            out << (o.Saved ? "created " : "could not create ") << path << " (factory profile " << o.Index + 1 << ")\n";
            break;
        case ProfileFileState::Replaced:
            out << "replaced invalid " << path << " with factory profile " << o.Index + 1 << " (old file kept as "
                << path << ".bad)" << (o.Saved ? "" : "; the new file could not be written") << "\n";
            break;
        }
    }
}

void PrintMacros(MacroFileState state, const MacroLibrary& library, const std::filesystem::path& folder,
                 std::ostream& out)
{
    const auto path = MacroLibrary::FilePath(folder).string();
    switch (state) {
    case MacroFileState::Loaded:
        out << "loaded " << path << " (" << library.Count() << " macros)\n";
        break;
    case MacroFileState::Created:
        out << "created " << path << " (empty macro library)\n";
        break;
    case MacroFileState::Replaced:
        out << "replaced invalid " << path << " with an empty macro library (old file kept as " << path << ".bad)\n";
        break;
    }
}

} // namespace

int RunInit(const std::optional<std::filesystem::path>& dataFolder, std::ostream& out, std::ostream& err)
{
    const std::filesystem::path exeFolder = ExecutableFolder();
    DataFolders folders = ResolveDataFolders(exeFolder);
    if (dataFolder) {
        std::error_code ec;
        std::filesystem::create_directories(*dataFolder, ec);
        if (!std::filesystem::is_directory(*dataFolder, ec)) {
            err << "halcyrix-mousectl: cannot use " << dataFolder->string() << " as data folder\n";
            return 1;
        }
        folders.DataFolder = *dataFolder;
    }
    out << "data folder " << folders.DataFolder.string() << "\n";

    const LoadedConfiguration config = LoadConfiguration(folders);
    PrintConfiguration(folders, config.Report, out);

    const bool dpiFileExisted = std::filesystem::exists(folders.CurrentDpiIni());
    const int currentDpi = ReadCurrentDpi(folders);
    if (!dpiFileExisted)
        out << "created " << folders.CurrentDpiIni().string() << "\n";

    ProfileSet profiles;
    const auto outcomes =
        LoadProfiles(profiles, folders.ProfileFolder(), -1, config.Settings.CurrentProfile, currentDpi);
    PrintProfiles(outcomes, folders.ProfileFolder(), out);

    MacroLibrary macros;
    const MacroFileState macroState = macros.Load(folders.ProfileFolder());
    PrintMacros(macroState, macros, folders.ProfileFolder(), out);

    out << "current profile " << config.Settings.CurrentProfile + 1;
    if (currentDpi >= 0)
        out << ", CPI level " << currentDpi + 1 << " last reported by the mouse";
    out << "\n";
    return 0;
}

} // namespace halcyrix
