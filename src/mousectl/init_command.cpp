/*
 * Prepares a data folder the way the program's start does and reports each step. A folder given on
 * the command line is created first and replaces the resolved one. Then the configuration, the
 * current CPI-level file, the profiles and the macro library are loaded in turn. The configuration
 * must come first, because its current profile and the stored CPI level are passed to the profile
 * load. Each step that leaves a file unwritten clears a shared `complete` flag, and that flag
 * alone decides the exit status.
 */
#include "mousectl/commands.h"

#include "macros/macro_library.h"
#include "profiles/profile_storage.h"
#include "state/app_settings.h"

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
    if (!report.CopyProblem.empty())
        out << "could not create " << config << " from " << folders.FactoryConfigIni().string() << " ("
            << report.CopyProblem << "); using its settings without writing anything\n";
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
    // A parse Problem or a malformed key alone keeps this true: only a key that could not be
    // added, or a factory copy that failed, makes it false.
    return report.KeysNotWritten.empty() && report.CopyProblem.empty();
}

// The data folder, made when missing; empty, or why it cannot be used.
std::string PrepareDataFolder(const std::filesystem::path& folder)
{
    // The creation error is kept but reported only when the path is still not a directory
    // afterwards, so an existing folder passes whatever create_directories said.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (std::filesystem::is_directory(folder))
        return {};
    std::error_code statError;
    if (std::filesystem::exists(folder, statError))
        return "it is not a folder";
    // Nothing is there: the creation error explains it best, and the status error is used when
    // creation reported none.
    return ec ? ec.message() : statError.message();
}

bool Written(const StoredFileOutcome& o)
{
    // A stored file counts as written when it loaded as it was or was saved anew; a factory
    // default that could not be saved does not.
    return o.State == StoredFileState::Loaded || o.Saved;
}

} // namespace

int RunInit(const std::optional<std::filesystem::path>& dataFolder, std::ostream& out, std::ostream& err)
{
    const std::filesystem::path exeFolder = ExecutableFolder();
    DataFolders folders = ResolveDataFolders(exeFolder);
    if (dataFolder) {
        if (const std::string problem = PrepareDataFolder(*dataFolder); !problem.empty()) {
            err << "halcyrix-mousectl: cannot use " << dataFolder->string() << " as data folder (" << problem
                << ")\n";
            return 1;
        }
        // Only a folder that passed PrepareDataFolder replaces the resolved data folder; on
        // failure the command ends before anything is loaded.
        folders.DataFolder = *dataFolder;
    }
    out << "data folder " << folders.DataFolder.string() << "\n";

    const LoadedConfiguration config = LoadConfiguration(folders);
    bool complete = PrintConfiguration(folders, config.Report, out);

    const CurrentDpiFile dpi = LoadCurrentDpi(folders);
    const int currentDpi = dpi.Level;
    if (dpi.Created)
        out << "created " << folders.CurrentDpiIni().string() << "\n";
    if (!dpi.Problem.empty()) {
        out << folders.CurrentDpiIni().string() << " " << dpi.Problem
            << "; the CPI level the mouse reports will not be kept\n";
        complete = false;
    }

    ProfileSet profiles;
    for (const ProfileFileOutcome& o :
         LoadProfiles(profiles, folders.ProfileFolder(), -1, config.Settings.CurrentProfile, currentDpi)) {
        out << DescribeStoredFile(ProfileFilePath(folders.ProfileFolder(), o.Index), o,
                                  "factory profile " + std::to_string(o.Index + 1))
            << "\n";
        // &= keeps `complete` false once any profile failed, while every profile is still printed.
        complete &= Written(o);
    }

    MacroLibrary macros;
    const StoredFileOutcome library = macros.Load(folders.ProfileFolder());
    out << DescribeStoredFile(MacroLibrary::FilePath(folders.ProfileFolder()), library, "an empty macro library");
    if (library.State == StoredFileState::Loaded)
        out << " (" << macros.Count() << " macros)";
    out << "\n";
    complete &= Written(library);

    // Profiles and CPI levels are counted from zero inside and printed from one; a negative CPI
    // level means none was reported, so it is left out.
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
