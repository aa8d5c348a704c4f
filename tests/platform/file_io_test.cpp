/*
 * Exercises the file helpers in a fresh temporary folder per test. The helpers cover atomic
 * replacement, exclusive creation, size-capped reading, moving a rejected file aside, sorting what
 * stands at a path into problems, writing in place and making folders. Each test checks both the
 * returned value (a bool, an errno, an optional or a FileRead) and the file system afterwards. A
 * helper that reports success but leaves stray files, changes permissions or writes through the
 * wrong link therefore fails. The cases lean on POSIX behaviour: umask, FIFOs, symbolic links and
 * mode bits.
 */
#include "platform/file_io.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace halcyrix {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

TEST(WriteFileAtomically, ReplacesTheContentAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const auto file = dir / "config.ini";
    // The old content is longer than the new, so leftover bytes from an overwrite that does not
    // truncate would show up in the read.
    WriteText(file, "old content that is longer than the new one");
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("new")));
    EXPECT_EQ(ReadText(file), "new");
    // Counting directory entries catches a temporary file left beside the target; only config.ini
    // may remain.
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
    // Masks st_mode with 0777 so that only the permission bits are compared, not the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WriteFileAtomically, FailsIntoAMissingFolderWithoutCreatingIt)
{
    TempDir dir;
    EXPECT_FALSE(WriteFileAtomically(dir / "nowhere/file", std::string_view("x")));
    // The call must fail rather than create the parent folder on the way.
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

TEST(CreateNewFile, CreatesAWholeFileAndLeavesWhatIsThereAlone)
{
    TempDir dir;
    const std::string_view text = "[Setting]\nVID=3A7C\n";
    // CreateNewFile takes bytes, so this views the same characters as uint8_t; text must outlive
    // bytes.
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    ASSERT_EQ(CreateNewFile(dir / "config.ini", bytes), 0);
    EXPECT_EQ(ReadText(dir / "config.ini"), text);

    WriteText(dir / "file", "the user's");
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    // A regular file, a folder and a dangling link each count as taken and give EEXIST, even
    // though the link's target does not exist.
    for (const char* name : {"file", "folder", "dangling"})
        EXPECT_EQ(CreateNewFile(dir / name, bytes), EEXIST) << name;
    EXPECT_EQ(ReadText(dir / "file"), "the user's");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere")) << "a link is not written through";
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // The four entries are config.ini, file, folder and dangling; a fifth would be something a
    // refused creation left behind.
    EXPECT_EQ(entries, 4) << "no temporary file is left";
}

TEST(ReadFileLimited, StopsAtTheLimit)
{
    TempDir dir;
    WriteText(dir / "f", std::string(10000, 'a'));
    // A limit below the size returns exactly that many bytes. A limit above it returns the whole
    // 10000.
    EXPECT_EQ(ReadFileLimited(dir / "f", 4097)->size(), 4097u);
    EXPECT_EQ(ReadFileLimited(dir / "f", 20000)->size(), 10000u);
    EXPECT_FALSE(ReadFileLimited(dir / "missing", 10).has_value());
    EXPECT_FALSE(ReadFileLimited(dir.path(), 10).has_value()) << "a folder is no file";
}

TEST(KeepRejectedFile, NeverOverwritesWhatIsAlreadyThere)
{
    TempDir dir;
    // A folder already named f.bad forces the first kept copy to f.bad.1, so the numbering skips
    // any existing name, whether file or folder.
    std::filesystem::create_directory(dir / "f.bad");  // a folder of that name
    WriteText(dir / "f", "first");
    EXPECT_EQ(KeepRejectedFile(dir / "f"), dir / "f.bad.1");
    WriteText(dir / "f", "second");
    EXPECT_EQ(KeepRejectedFile(dir / "f"), dir / "f.bad.2");
    EXPECT_EQ(ReadText(dir / "f.bad.1"), "first");
    EXPECT_EQ(ReadText(dir / "f.bad.2"), "second");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "f.bad"));
    EXPECT_FALSE(std::filesystem::exists(dir / "f"));
    // Once f has been moved there is nothing to keep, and the result is an empty optional rather
    // than a path.
    EXPECT_FALSE(KeepRejectedFile(dir / "f").has_value()) << "nothing to move";
}

// What stands at a data file's path, and what reading it gives. None of
// these may block: a FIFO opened for reading would wait for a writer.
TEST(ReadDataFile, TellsWhyAFileCannotBeHad)
{
    TempDir dir;
    WriteText(dir / "small", "12345");
    WriteText(dir / "large", std::string(11, 'x'));
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A link to /dev/zero reaches a device that never ends. It must be classed NotRegularFile, not
    // read up to the limit.
    std::filesystem::create_symlink("/dev/zero", dir / "zero");
    std::filesystem::create_symlink(dir / "small", dir / "link");

    // Every read uses a limit of 10, so small at 5 bytes fits and large at 11 bytes is one over.
    const std::pair<const char*, FileProblem> cases[] = {
        {"small", FileProblem::None},         {"link", FileProblem::None},
        {"missing", FileProblem::Missing},    {"folder", FileProblem::NotRegularFile},
        {"fifo", FileProblem::NotRegularFile}, {"zero", FileProblem::NotRegularFile},
        {"large", FileProblem::TooLarge},
    };
    for (const auto& [name, problem] : cases) {
        const FileRead read = ReadDataFile(dir / name, 10);
        EXPECT_EQ(read.Problem, problem) << name;
        // Exists() is true for every problem except Missing, including folders, FIFOs and files
        // that are too large.
        EXPECT_EQ(read.Exists(), problem != FileProblem::Missing) << name;
    }
    EXPECT_EQ(ReadDataFile(dir / "small", 10).Bytes.size(), 5u);
    EXPECT_EQ(DescribeProblem(ReadDataFile(dir / "fifo", 10), 10), "is not a regular file");
    EXPECT_EQ(DescribeProblem(ReadDataFile(dir / "large", 10), 10), "is larger than 10 bytes");
}

TEST(ReadDataFile, AFileWithoutReadPermissionIsUnreadable)
{
    // The superuser ignores the mode 0 set below, so the read would succeed and the expectation
    // could not hold.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    TempDir dir;
    WriteText(dir / "secret", "x");
    ::chmod((dir / "secret").c_str(), 0);
    const FileRead read = ReadDataFile(dir / "secret", 10);
    EXPECT_EQ(read.Problem, FileProblem::Unreadable);
    EXPECT_EQ(DescribeProblem(read, 10), "cannot be read (Permission denied)");
}

TEST(WriteFile, LeavesReadOnlyAndSpecialFilesAsTheyAre)
{
    TempDir dir;
    WriteText(dir / "readonly", "mine");
    ::chmod((dir / "readonly").c_str(), 0444);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "fifo", dir / "to-fifo");
    std::filesystem::create_directory(dir / "folder");

    // A 0444 file gives EACCES and keeps its content, so WriteFile honours the target's own mode.
    EXPECT_EQ(WriteFile(dir / "readonly", std::string_view("new")), EACCES);
    EXPECT_EQ(ReadText(dir / "readonly"), "mine");
    // Only some nonzero error is required here. The checks after it show that both the FIFO and
    // the link to it survive.
    EXPECT_NE(WriteFile(dir / "to-fifo", std::string_view("new")), 0);
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "to-fifo"));
    EXPECT_EQ(WriteFile(dir / "folder", std::string_view("new")), EISDIR);
}

TEST(WriteFile, WritesThroughASymbolicLink)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "dotfiles");
    WriteText(dir / "dotfiles/config.ini", "old");
    ::chmod((dir / "dotfiles/config.ini").c_str(), 0640);
    std::filesystem::create_symlink("dotfiles/config.ini", dir / "config.ini");  // relative, as people make them

    // The link is relative, so it resolves against its own folder, not the working directory.
    ASSERT_EQ(WriteFile(dir / "config.ini", std::string_view("new")), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "config.ini")) << "the link stays a link";
    EXPECT_EQ(ReadText(dir / "dotfiles/config.ini"), "new");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "dotfiles/config.ini").c_str(), &st), 0);
    // The link's target keeps its 0640 mode after the write.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(WriteFile, ANewFileIsReadableByAllAndWritableByItsOwner)
{
    TempDir dir;
    // Under umask 077 a plain create would give 0600, so expecting 0644 means WriteFile sets the
    // mode itself; the old umask is restored afterwards.
    const mode_t old = ::umask(077);
    ASSERT_EQ(WriteFile(dir / "new.pro", std::string_view("x")), 0);
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "new.pro").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

} // namespace
} // namespace halcyrix

namespace halcyrix {
namespace {

TEST(CreateFolder, SaysWhyAFolderCannotBeMadeWithoutThrowing)
{
    test::TempDir dir;
    // Asking again for a folder that exists also returns 0.
    EXPECT_EQ(CreateFolder(dir / "config"), 0);
    EXPECT_EQ(CreateFolder(dir / "config"), 0) << "one that exists is fine";
    test::WriteText(dir / "file", "x");
    // A regular file standing at the path gives ENOTDIR.
    EXPECT_EQ(CreateFolder(dir / "file"), ENOTDIR);
    // A path that cannot even be looked at: a link that points at itself.
    std::filesystem::create_symlink("loop", dir / "loop");
    // The self-pointing link makes path lookup fail with ELOOP. CreateFolder returns that errno
    // and EnsureFolder returns false, and neither throws.
    EXPECT_EQ(CreateFolder(dir / "loop" / "config"), ELOOP);
    EXPECT_FALSE(EnsureFolder(dir / "loop" / "config"));
}

} // namespace
} // namespace halcyrix
