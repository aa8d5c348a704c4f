// Which profile links the active window.

#include "focus/linked_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace halcyrix::test {
namespace {

// One row of the table: Links holds each profile's linked path, with the empty string for none,
// and Expected holds the index of the profile that should match, or nullopt.
struct MatchCase {
    const char* Name;
    std::array<const char16_t*, kProfileCount> Links;
    WindowIdentity Window;
    std::optional<int> Expected;
};

// Links resolved as a file system with two symbolic links would resolve them.
QString ResolveTestLinks(const QString& path)
{
    static const std::map<QString, QString> links = {
        {"/usr/bin/shooter", "/opt/shooter/bin/shooter"},
        {"/home/u/bin/racer", "/home/u/games/racer/racer.x86_64"},
    };
    const auto found = links.find(path);
    return found == links.end() ? path : found->second;
}

// A Wine loader: a window whose executable is a loader is matched by its class, not by its path.
const QString kWine = "/usr/lib/wine/wine64-preloader";
// Proton's copy sits under a folder whose name has a space and a version; only its file name makes
// it a loader.
const QString kProton = "/home/u/.steam/steam/steamapps/common/Proton 9.0/files/bin/wine64-preloader";

void PrintTo(const MatchCase& row, std::ostream* out) { *out << row.Name; }

class LinkedProfileTable : public testing::TestWithParam<MatchCase> {};

TEST_P(LinkedProfileTable, FindsTheProfileThatLinksTheWindow)
{
    const MatchCase& c = GetParam();
    ProfileTable profiles{};
    for (int i = 0; i < kProfileCount; ++i)
        profiles[static_cast<std::size_t>(i)].LinkedExePath.setText(c.Links[static_cast<std::size_t>(i)], 520);
    EXPECT_EQ(LinkedProfileOf(c.Window, profiles, ResolveTestLinks), c.Expected);
}

// The rules: native paths match exactly and case-sensitively, after links on either side are
// resolved. Under a loader, a Windows or native link matches the class by file name, ignoring case
// and ".exe". With no process, a link matches an application id by file name, ignoring case.
// Relative links and bare names match nothing. When two profiles match, the lower index wins.
INSTANTIATE_TEST_SUITE_P(
    Rule, LinkedProfileTable,
    testing::Values(
        MatchCase{"NoLinksMatchNothing", {u"", u"", u"", u"", u""}, {"/usr/bin/editor", {"editor", "Editor"}}, {}},
        MatchCase{"SamePath", {u"", u"", u"/usr/bin/editor", u"", u""}, {"/usr/bin/editor", {}}, 2},
        MatchCase{"OtherPath", {u"", u"", u"/usr/bin/editor", u"", u""}, {"/usr/bin/viewer", {"editor"}}, {}},
        MatchCase{"PathsAreCaseSensitive", {u"/usr/bin/Editor", u"", u"", u"", u""}, {"/usr/bin/editor", {}}, {}},
        MatchCase{"SameFileNameElsewhereIsAnotherProgram",
                  {u"/opt/editor/editor", u"", u"", u"", u""}, {"/usr/bin/editor", {"editor"}}, {}},
        MatchCase{"LinkedPathThroughASymbolicLink",
                  {u"", u"/usr/bin/shooter", u"", u"", u""}, {"/opt/shooter/bin/shooter", {}}, 1},
        MatchCase{"WindowPathThroughASymbolicLink",
                  {u"", u"", u"", u"/home/u/games/racer/racer.x86_64", u""}, {"/home/u/bin/racer", {}}, 3},
        MatchCase{"WineGameByItsClass",
                  {u"", u"", u"/home/u/.wine/drive_c/Games/Game.exe", u"", u""}, {kWine, {"game.exe", "Wine"}}, 2},
        MatchCase{"ProtonGameByItsClass",
                  {u"/home/u/.steam/steam/steamapps/common/Game/GAME.EXE", u"", u"", u"", u""},
                  {kProton, {"game.exe", "steam_app_1234"}}, 0},
        MatchCase{"WineClassWithoutExe",
                  {u"", u"", u"", u"", u"/home/u/Games/game.exe"}, {kWine, {"Game", "Wine"}}, 4},
        MatchCase{"LinkWithoutExeMatchesClassWithExe",
                  {u"", u"/home/u/Games/game", u"", u"", u""}, {kWine, {"GAME.exe"}}, 1},
        MatchCase{"WindowsFolders", {u"C:\\Games\\Game.exe", u"", u"", u"", u""}, {kWine, {"game.exe"}}, 0},
        MatchCase{"WindowsFoldersWithSlashes", {u"", u"d:/Games/Game.exe", u"", u"", u""}, {kWine, {"game.exe"}}, 1},
        MatchCase{"WindowsNetworkFolder", {u"", u"", u"\\\\server\\games\\Game.exe", u"", u""},
                  {"", {"Game"}}, 2},
        MatchCase{"WindowsPathIsNoNativePath", {u"C:\\usr\\bin\\editor", u"", u"", u"", u""},
                  {"/usr/bin/editor", {"editor"}}, {}},
        MatchCase{"RelativeLinkMatchesNoPath", {u"", u"", u"", u"bin/editor", u""}, {"bin/editor", {}}, {}},
        MatchCase{"RelativeLinkMatchesNoName", {u"games/Game.exe", u"", u"", u"", u""}, {kWine, {"game.exe"}}, {}},
        MatchCase{"BareFileNameMatchesNoApplicationId", {u"", u"foot", u"", u"", u""}, {"", {"foot"}}, {}},
        MatchCase{"WineLoaderItselfIsNotTheGame",
                  {u"", u"", u"/home/u/.wine/drive_c/Games/Game.exe", u"", u""}, {kWine, {"other.exe", "Wine"}}, {}},
        MatchCase{"ApplicationIdWithoutProcess", {u"", u"", u"/usr/bin/foot", u"", u""}, {"", {"foot"}}, 2},
        MatchCase{"ApplicationIdIsCaseInsensitive", {u"", u"/usr/bin/Kitty", u"", u"", u""}, {"", {"kitty"}}, 1},
        MatchCase{"OtherApplicationId", {u"", u"", u"/usr/bin/foot", u"", u""}, {"", {"footclient"}}, {}},
        MatchCase{"NoProcessNoNames", {u"/usr/bin/foot", u"", u"", u"", u""}, {"", {}}, {}},
        MatchCase{"EmptyNameMatchesNoEmptyLink", {u"", u"", u"", u"", u""}, {"", {""}}, {}},
        MatchCase{"LinkEndingInAFolderNamesNothing", {u"/usr/bin/", u"", u"", u"", u""}, {"", {""}}, {}},
        MatchCase{"TwoProfilesLinkTheSameProgramTheLowerWins",
                  {u"", u"", u"/usr/bin/editor", u"/usr/bin/editor", u""}, {"/usr/bin/editor", {}}, 2},
        MatchCase{"TwoProfilesLinkTheSameGameTheLowerWins",
                  {u"", u"/a/Game.exe", u"", u"", u"/b/game.exe"}, {kWine, {"game.exe"}}, 1}),
    [](const testing::TestParamInfo<MatchCase>& row) { return std::string(row.param.Name); });

TEST(LinkedProfile, TheLongestLinkTheRecordHoldsStillMatches)
{
    // A leading slash, 518 letters and a final x make 520 characters, the full length set at 671.
    const std::u16string path = u"/" + std::u16string(518, u'g') + u"x";
    ASSERT_EQ(path.size(), 520u);
    ProfileTable profiles{};
    profiles[4].LinkedExePath.setText(path, 520);
    // With no loader and no names, only the full path can match, so all 520 characters must have
    // been kept.
    EXPECT_EQ(LinkedProfileOf({QString::fromStdU16String(path), {}}, profiles, ResolveTestLinks), 4);
}

TEST(CanonicalFilePath, ResolvesSymbolicLinksOnTheFileSystem)
{
    TempDir dir;
    // A real tree: racer links to shortcut/racer/racer.x86_64, and shortcut is itself a link to
    // games, so resolving takes two steps.
    std::filesystem::create_directories(dir / "games" / "racer");
    WriteText(dir / "games" / "racer" / "racer.x86_64", "#!/bin/sh\n");
    std::filesystem::create_directory_symlink(dir / "games", dir / "shortcut");
    std::filesystem::create_symlink(dir / "shortcut" / "racer" / "racer.x86_64", dir / "racer");
    const QString real = QString::fromStdString((dir / "games" / "racer" / "racer.x86_64").string());
    ProfileTable profiles{};
    profiles[1].LinkedExePath.setText(QString::fromStdString((dir / "racer").string()).toStdU16String());
    EXPECT_EQ(CanonicalFilePath(QString::fromStdString((dir / "racer").string())),
              QString::fromStdString(std::filesystem::canonical(dir / "racer").string()));
    // Without a resolver argument LinkedProfileOf resolves links on disk, so the profile that
    // links the symbolic link matches the window's real path.
    EXPECT_EQ(LinkedProfileOf({CanonicalFilePath(real), {}}, profiles), 1);
    // A missing file is not an error: the ".." is folded away and the rest of the path is kept.
    EXPECT_EQ(CanonicalFilePath("/nowhere/../nowhere/game"), "/nowhere/game") << "a missing file keeps its path";
}

TEST(LinkedProfile, ARelativeLinkIsNotFoundThroughTheWorkingFolder)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "games");
    WriteText(dir / "games" / "racer", "#!/bin/sh\n");
    const auto before = std::filesystem::current_path();
    // The working folder becomes the temp dir, where games/racer exists, so a match here would
    // show the relative link was resolved against it.
    std::filesystem::current_path(dir.path());
    ProfileTable profiles{};
    profiles[2].LinkedExePath.setText(u"games/racer");
    const QString racer = QString::fromStdString(std::filesystem::canonical(dir / "games" / "racer").string());
    const auto found = LinkedProfileOf({racer, {"racer"}}, profiles);
    // The working folder is restored before the check, so later tests run in the original folder
    // even when this one fails.
    std::filesystem::current_path(before);
    EXPECT_EQ(found, std::nullopt);
}

TEST(ProgramLoader, OnlyWinesLoadersAndServer)
{
    // The Wine loaders and the server are recognised by file name, in any folder.
    for (const char* loader : {"/usr/bin/wine", "/usr/lib/wine/wine64", "/usr/bin/wine-preloader",
                               "/opt/proton/files/bin/wine64-preloader", "/usr/bin/wineserver"})
        EXPECT_TRUE(IsProgramLoader(loader)) << loader;
    // Names that merely start with or contain "wine" are not loaders, and neither is the empty
    // path.
    for (const char* program : {"/usr/bin/winecfg-ish", "/usr/bin/wined", "/usr/games/wine64-game", ""})
        EXPECT_FALSE(IsProgramLoader(program)) << program;
}

} // namespace
} // namespace halcyrix::test
