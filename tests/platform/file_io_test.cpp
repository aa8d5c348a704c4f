#include "platform/file_io.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace halcyrix {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

TEST(WriteFileAtomically, ReplacesTheContentAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const auto file = dir / "config.ini";
    WriteText(file, "old content that is longer than the new one");
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("new")));
    EXPECT_EQ(ReadText(file), "new");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(WriteFileAtomically, KeepsTheTargetsPermissions)
{
    TempDir dir;
    const auto file = dir / "a.pro";
    WriteText(file, "x");
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("y")));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WriteFileAtomically, FailsIntoAMissingFolderWithoutCreatingIt)
{
    TempDir dir;
    EXPECT_FALSE(WriteFileAtomically(dir / "nowhere/file", std::string_view("x")));
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

TEST(ReadFileLimited, StopsAtTheLimit)
{
    TempDir dir;
    WriteText(dir / "f", std::string(10000, 'a'));
    EXPECT_EQ(ReadFileLimited(dir / "f", 4097)->size(), 4097u);
    EXPECT_EQ(ReadFileLimited(dir / "f", 20000)->size(), 10000u);
    EXPECT_FALSE(ReadFileLimited(dir / "missing", 10).has_value());
    EXPECT_FALSE(ReadFileLimited(dir.path(), 10).has_value()) << "a folder is no file";
}

TEST(KeepRejectedFile, KeepsOneGeneration)
{
    TempDir dir;
    WriteText(dir / "f", "first");
    ASSERT_TRUE(KeepRejectedFile(dir / "f"));
    WriteText(dir / "f", "second");
    ASSERT_TRUE(KeepRejectedFile(dir / "f"));
    EXPECT_EQ(ReadText(dir / "f.bad"), "second");
    EXPECT_FALSE(std::filesystem::exists(dir / "f"));
}

} // namespace
} // namespace halcyrix
