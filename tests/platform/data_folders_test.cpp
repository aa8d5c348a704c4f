/*
 * These tests check how ResolveDataFolders picks the folder it reads from and the folder it writes
 * to, given the executable's folder. A folder holding "skins" is used for both reading and
 * writing. A folder ending in usr/bin reads from the sibling share folder and writes under the
 * user's config home, creating that folder. An unpacked folder that cannot be written also sends
 * writes to the config home. The fixture points XDG_CONFIG_HOME into a temporary folder and
 * restores it afterwards.
 */
#include "platform/data_folders.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace halcyrix::test {
namespace {

class DataFoldersTest : public testing::Test {
protected:
    DataFoldersTest()
    {
        // The old value is saved so the destructor can put it back, or remove the variable if it
        // was unset.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        saved = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", (dir / "home-config").c_str(), 1);
    }
    ~DataFoldersTest() override
    {
        if (saved)
            ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    // Declared before `saved`, so it exists when the constructor body reads its path.
    TempDir dir;
    std::optional<std::string> saved;
};

TEST_F(DataFoldersTest, AnUnpackedCopyKeepsEverythingInItsFolder)
{
    const auto bin = dir / "unpacked";
    std::filesystem::create_directories(bin / "skins");
    const DataFolders folders = ResolveDataFolders(bin);
    EXPECT_EQ(folders.ExeFolder, bin);
    EXPECT_EQ(folders.DataFolder, bin);
}

TEST_F(DataFoldersTest, AnInstalledCopyReadsFromShareAndWritesForTheUser)
{
    const auto bin = dir / "usr" / "bin";
    std::filesystem::create_directories(bin);
    const DataFolders folders = ResolveDataFolders(bin);
    EXPECT_EQ(folders.ExeFolder, dir / "usr" / "share" / "halcyrix-mouse");
    EXPECT_EQ(folders.SkinFolder(), dir / "usr" / "share" / "halcyrix-mouse" / "skins");
    EXPECT_EQ(folders.DataFolder, dir / "home-config" / "halcyrix-mouse");
    EXPECT_TRUE(std::filesystem::is_directory(folders.DataFolder));
}

TEST_F(DataFoldersTest, AnUnpackedCopyThatCannotBeWrittenWritesForTheUser)
{
    // Root ignores permission bits, so the folder would still be writable and the case could not
    // occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    const auto bin = dir / "readonly";
    std::filesystem::create_directories(bin / "skins");
    // Owner write permission is removed only for the duration of the call, then given back at
    // once.
    std::filesystem::permissions(bin, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const DataFolders folders = ResolveDataFolders(bin);
    std::filesystem::permissions(bin, std::filesystem::perms::owner_all);
    EXPECT_EQ(folders.ExeFolder, bin);
    EXPECT_EQ(folders.DataFolder, dir / "home-config" / "halcyrix-mouse");
}

} // namespace
} // namespace halcyrix::test
