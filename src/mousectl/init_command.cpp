#include "mousectl/commands.h"

#include "app/app_settings.h"
#include "macros/macro_library.h"
#include "profiles/profile_storage.h"

#include <ostream>

namespace halcyrix {

namespace {

// Prints what loading the configuration did; false when a file it needed
// could not be written.
bool PrintConfiguration(const DataFolders& folders, const ConfigLoadReport& report, std::ostream& out)
{
    const std::string config = folders.ConfigIni().string();
    if (report.CopiedFactorySettings)
        out << "created " << config << " from " << folders.FactoryConfigIni().string() << "\n";
    if (!report.Problem.empty())
        out << config << " " << report.Problem << "; using the default settings, the file is left as it is\n";
    if (report.MissingSection)
        out << config << " has no [Setting] section, so none of its lines are read; the defaults go into a new "
            << "[Setting] section\n";
    for (const auto& key : report.KeysAdded)
        out << "config.ini: added \"" << key << "\" with its default\n";
    for (const auto& key : report.MalformedKeys)
        out << "config.ini: \"" << key << "\" is not a number; using its default and leaving the text as it is\n";
    for (const auto& key : report.KeysNotWritten)
        out << "config.ini: could not add \"" << key << "\" (the file cannot be written); using its default\n";
    return report.KeysNotWritten.empty();
}

bool Written(const StoredFileOutcome& o)
{
    return o.State == StoredFileState::Loaded || o.Saved;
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
    bool complete = PrintConfiguration(folders, config.Report, out);

    std::error_code ec;
    const bool dpiFileExisted = std::filesystem::exists(folders.CurrentDpiIni(), ec);
    const int currentDpi = ReadCurrentDpi(folders);
    if (!dpiFileExisted) {
        const bool created = std::filesystem::exists(folders.CurrentDpiIni(), ec);
        out << (created ? "created " : "could not create ") << folders.CurrentDpiIni().string() << "\n";
        complete &= created;
    }

    ProfileSet profiles;
    for (const ProfileFileOutcome& o :
         LoadProfiles(profiles, folders.ProfileFolder(), -1, config.Settings.CurrentProfile, currentDpi)) {
        out << DescribeStoredFile(ProfileFilePath(folders.ProfileFolder(), o.Index), o,
                                  "factory profile " + std::to_string(o.Index + 1))
            << "\n";
        complete &= Written(o);
    }

    MacroLibrary macros;
    const StoredFileOutcome library = macros.Load(folders.ProfileFolder());
    out << DescribeStoredFile(MacroLibrary::FilePath(folders.ProfileFolder()), library, "an empty macro library");
    if (library.State == StoredFileState::Loaded)
        out << " (" << macros.Count() << " macros)";
    out << "\n";
    complete &= Written(library);

    out << "current profile " << config.Settings.CurrentProfile + 1;
    if (currentDpi >= 0)
        out << ", CPI level " << currentDpi + 1 << " last reported by the mouse";
    out << "\n";
    if (!complete) {
        err << "halcyrix-mousectl: some files of " << folders.DataFolder.string() << " are missing or damaged and "
            << "could not be written\n";
        return 1;
    }
    return 0;
}

} // namespace halcyrix
