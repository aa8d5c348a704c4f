/*
 * Runs the built mousectl program as a child process against a fresh temporary folder for each
 * test, then checks the files it leaves, its standard output and error, and its exit code. init
 * creates five profiles and macro.mlb under config, config.ini copied from config-set.ini beside
 * the program, and currentDpi.ini; later runs load what exists. show prints a profile or a macro
 * library. Exit code 0 means success, 1 a failure, and 2 a usage error.
 */
#include "macros/macro_library.h"
#include "profiles/factory_profile.h"
#include "profiles/profile_storage.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace halcyrix {
namespace {

using test::ReadBytes;
using test::RunProgram;
using test::TempDir;

test::ProgramResult Mousectl(const std::vector<std::string>& args) { return RunProgram(MOUSECTL_PATH, args); }

// Each test gets its own TempDir. Profile(i) is the path of profile i, counted from 0, under the
// config folder.
class MousectlTest : public testing::Test {
protected:
    std::string Data() const { return dir.path().string(); }
    std::filesystem::path Profile(int i) const { return ProfileFilePath(dir / "config", i); }
    TempDir dir;
};

TEST_F(MousectlTest, InitOnAnEmptyFolderCreatesEveryFileByteExactly)
{
    const auto result = Mousectl({"init", Data()});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    // Profiles 0 to 4 must each match BytesOf(FactoryProfile(i)) byte for byte.
    for (int i = 0; i < 5; ++i) {
        const ProfileRecord factory = FactoryProfile(i);
        const auto expected = BytesOf(factory);
        EXPECT_EQ(ReadBytes(Profile(i)), std::vector<std::uint8_t>(expected.begin(), expected.end())) << i;
    }
    // The expected empty library is kMacroLibrarySize zero bytes, apart from the two bytes set
    // below.
    std::vector<std::uint8_t> emptyLibrary(kMacroLibrarySize, 0);
    emptyLibrary[8802] = 0x51;
    emptyLibrary[8803] = 0x38;
    EXPECT_EQ(ReadBytes(dir / "config/macro.mlb"), emptyLibrary);

    const std::string config = test::ReadText(dir / "config.ini");
    EXPECT_NE(config.find("VID="), std::string::npos);
    EXPECT_NE(config.find("BatteryValidMax=249"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "currentDpi.ini"));
    EXPECT_NE(result.out.find("created " + (dir / "config.ini").string() + " from"), std::string::npos)
        << "config-set.ini beside the program is copied: " << result.out;
    // Messages count profiles from 1, so index 4 is Default5.pro, "factory profile 5".
    EXPECT_NE(result.out.find("Default5.pro (factory profile 5)"), std::string::npos) << result.out;
}

TEST_F(MousectlTest, InitTwiceLoadsWhatTheFirstCreated)
{
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);
    const auto second = Mousectl({"init", Data()});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.out.find("loaded " + Profile(0).string()), std::string::npos) << second.out;
    // A second init on the same folder loads every file and creates none.
    EXPECT_EQ(second.out.find("created"), std::string::npos) << second.out;
}

TEST_F(MousectlTest, InitReportsAReplacedDamagedProfile)
{
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);
    test::WriteText(Profile(3), "not a profile");
    const auto result = Mousectl({"init", Data()});
    EXPECT_NE(result.out.find("replaced invalid " + Profile(3).string()), std::string::npos) << result.out;
    // The damaged file is kept beside the profile with ".bad" added to its name, unchanged.
    EXPECT_EQ(test::ReadText(std::filesystem::path(Profile(3)) += ".bad"), "not a profile");
}

TEST_F(MousectlTest, InitSaysWhatItCouldNotWriteAndFails)
{
    // A regular file named config stands where the profile folder must go, so no profile can be
    // written.
    test::WriteText(dir / "config", "a file where the profile folder belongs");
    const auto result = Mousectl({"init", Data()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out.find("created " + Profile(0).string()), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("could not create " + Profile(0).string()), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("could not be written"), std::string::npos) << result.err;
}

// A FIFO replaces profile index 1. init must neither block on it nor replace it, and it reports
// the fallback with the 1-based number 2. show then refuses the FIFO.
TEST_F(MousectlTest, InitLeavesAProfileThatIsNoFileAlone)
{
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);
    std::filesystem::remove(Profile(1));
    ASSERT_EQ(::mkfifo(Profile(1).c_str(), 0600), 0);
    const auto result = Mousectl({"init", Data()});  // must not wait for a writer
    EXPECT_NE(result.out.find(Profile(1).string() + " is not a regular file; using factory profile 2"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(std::filesystem::is_fifo(Profile(1)));
    EXPECT_EQ(Mousectl({"show", Profile(1).string()}).exitCode, 1);
}

TEST_F(MousectlTest, InitOnAFullDiskLeavesNoHalfWrittenFileAndSaysWhy)
{
    // Every file stops at 16 bytes, as a full disk stops it.
    test::RunOptions limited;
    // Caps the size of every file the child writes at 16 bytes, so longer writes fail with EFBIG.
    limited.fileSizeLimit = 16;
    const auto full = RunProgram(MOUSECTL_PATH, {"init", Data()}, limited);
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "config.ini"))
        << "a config.ini cut short would be taken for the user's: \"" << test::ReadText(dir / "config.ini") << "\"";
    // Each failure message carries the system text for EFBIG in parentheses.
    const std::string reason = std::string("(") + std::strerror(EFBIG) + ")";
    EXPECT_NE(full.out.find("could not create " + (dir / "config.ini").string() + " from"), std::string::npos)
        << full.out;
    EXPECT_NE(full.out.find(reason + "; using its settings"), std::string::npos) << full.out;
    EXPECT_NE(full.out.find((dir / "currentDpi.ini").string() + " could not be created " + reason), std::string::npos)
        << full.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "currentDpi.ini"));
    // Temporary files would start with '.', so none may remain in the data folder after the failed
    // writes.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file was left: " << entry.path();

    // With room again, the next start copies the factory settings whole.
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);
    const std::string factory = test::ReadText(std::filesystem::path(MOUSECTL_PATH).parent_path() / "config-set.ini");
    ASSERT_FALSE(factory.empty());
    // Only a prefix is compared: config.ini must begin with the whole of config-set.ini and may
    // hold more after it.
    EXPECT_EQ(test::ReadText(dir / "config.ini").substr(0, factory.size()), factory);
}

TEST_F(MousectlTest, InitSaysWhenSomethingElseStandsInPlaceOfCurrentDpi)
{
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);
    const auto dpi = dir / "currentDpi.ini";
    // Both a FIFO and a directory in place of currentDpi.ini make init fail with exit code 1.
    // symlink_status reads the entry itself, to confirm it was left as it was.
    for (const auto kind : {std::filesystem::file_type::fifo, std::filesystem::file_type::directory}) {
        std::filesystem::remove_all(dpi);
        if (kind == std::filesystem::file_type::fifo)
            ASSERT_EQ(::mkfifo(dpi.c_str(), 0600), 0);
        else
            std::filesystem::create_directory(dpi);
        const auto result = Mousectl({"init", Data()});  // must not wait for a writer
        EXPECT_EQ(result.exitCode, 1) << static_cast<int>(kind);
        EXPECT_NE(result.out.find(dpi.string() + " is not a regular file"), std::string::npos) << result.out;
        EXPECT_EQ(std::filesystem::symlink_status(dpi).type(), kind) << "left as it is";
    }
}

// A path that is a file gives "it is not a folder". A path below a file gives the system's ENOTDIR
// text.
TEST_F(MousectlTest, InitSaysWhyItCannotUseTheDataFolder)
{
    test::WriteText(dir / "file", "a file, not a folder");
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {dir / "file", "it is not a folder"},
        {dir / "file" / "below", std::strerror(ENOTDIR)},
    };
    for (const auto& [folder, why] : cases) {
        const auto result = Mousectl({"init", folder.string()});
        EXPECT_EQ(result.exitCode, 1) << folder;
        EXPECT_NE(result.err.find("cannot use " + folder.string() + " as data folder (" + why + ")"),
                  std::string::npos)
            << result.err;
    }
}

TEST_F(MousectlTest, ShowPrintsAProfileReadably)
{
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);
    const auto result = Mousectl({"show", Profile(0).string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* expected : {"Profile \"Default1\"", "Btn1:  Click  [key Mouse-Left]", "Btn6:  Disable",
                                 "Btn7:  CPI cycle", "Report rate: 500 Hz", "1600 CPI", "<- current",
                                 "breathing", "(valid)"})
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
}

TEST_F(MousectlTest, ShowPrintsTheMacroLibrary)
{
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);
    const auto result = Mousectl({"show", (dir / "config/macro.mlb").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Macro library: 0 macros"), std::string::npos) << result.out;
}

// Flips the lowest bit of one byte of profile 1's file, so it keeps its size but is rejected. With
// the short and the missing files, each case must exit 1, print nothing on standard output and
// write exactly one line to standard error.
TEST_F(MousectlTest, ShowRejectsInvalidFilesWithOneLine)
{
    ASSERT_EQ(Mousectl({"init", Data()}).exitCode, 0);
    auto damaged = ReadBytes(Profile(1));
    damaged[2229] ^= 1;
    test::WriteBytes(dir / "damaged.pro", damaged);
    test::WriteText(dir / "short.pro", "abc");

    for (const std::string file : {"damaged.pro", "short.pro", "missing.pro"}) {
        const auto result = Mousectl({"show", (dir / file).string()});
        EXPECT_EQ(result.exitCode, 1) << file;
        EXPECT_TRUE(result.out.empty()) << file;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

// --help succeeds and lists "init [DIR]". No arguments, or an unknown command, gives exit code 2.
TEST(Mousectl, HelpAndUsageErrors)
{
    const auto help = Mousectl({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("init [DIR]"), std::string::npos);
    EXPECT_EQ(Mousectl({}).exitCode, 2);
    EXPECT_EQ(Mousectl({"frobnicate"}).exitCode, 2);
}

} // namespace
} // namespace halcyrix
