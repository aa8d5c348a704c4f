/*
 * Tests LoadStoredFile with a four-byte limit and three callbacks from the fixture. The first
 * accepts only the text good and copies it into memory, the second sets memory to dflt, and the
 * third saves memory unless saveError is set. Each test compares the outcome's State, Saved,
 * Problem and KeptAs with the file on disk. Together they show when a rejected file is moved
 * aside, when a new file is written and when nothing is touched.
 */
#include "platform/stored_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

namespace halcyrix {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

// A four-byte file that is valid when it reads "good"; saving writes what is
// in memory unless a save error is set.
class StoredFileTest : public testing::Test {
protected:
    StoredFileOutcome Load()
    {
        return LoadStoredFile(file, 4,
                              {[this](std::span<const std::uint8_t> bytes) {
                                   const std::string text(bytes.begin(), bytes.end());
                                   if (text != "good")
                                       return std::string("is not good");
                                   memory = text;
                                   return std::string();
                               },
                               [this] { memory = "dflt"; },
                               [this] {
                                   // saves counts the calls, so a test can show whether a save was
                                   // tried at all.
                                   ++saves;
                                   // Returning saveError reports a failed save as an errno without
                                   // writing anything.
                                   if (saveError != 0)
                                       return saveError;
                                   WriteText(file, memory);
                                   return 0;
                               }});
    }

    TempDir dir;
    std::filesystem::path file = dir / "data.bin";
    std::string memory = "none";
    int saveError = 0;
    int saves = 0;
};

TEST_F(StoredFileTest, AValidFileIsLoaded)
{
    WriteText(file, "good");
    const auto outcome = Load();
    EXPECT_EQ(outcome.State, StoredFileState::Loaded);
    EXPECT_EQ(memory, "good");
    EXPECT_EQ(saves, 0);
}

TEST_F(StoredFileTest, ARejectedFileIsMovedAsideAndReplaced)
{
    WriteText(file, "bad!");
    const auto outcome = Load();
    EXPECT_EQ(outcome.State, StoredFileState::Replaced);
    // Saved is true because the defaults were written where the bad file stood.
    EXPECT_TRUE(outcome.Saved);
    EXPECT_EQ(outcome.Problem, "is not good");
    EXPECT_EQ(ReadText(file), "dflt");
    ASSERT_TRUE(outcome.KeptAs.has_value());
    EXPECT_EQ(ReadText(*outcome.KeptAs), "bad!");
}

TEST_F(StoredFileTest, WhenTheNewFileCannotBeWrittenTheOldOneStays)
{
    // A full disk: the damaged file must not vanish.
    WriteText(file, "bad!");
    saveError = ENOSPC;
    const auto outcome = Load();
    EXPECT_EQ(outcome.State, StoredFileState::LeftAlone);
    EXPECT_FALSE(outcome.Saved);
    // With the save failing, no copy is kept aside and the bad file stays at its path.
    EXPECT_FALSE(outcome.KeptAs.has_value());
    EXPECT_EQ(ReadText(file), "bad!");
    EXPECT_FALSE(std::filesystem::exists(dir / "data.bin.bad"));
    // The defaults are still loaded into memory even though they could not be saved.
    EXPECT_EQ(memory, "dflt");
    const std::string said = DescribeStoredFile(file, outcome, "the defaults");
    EXPECT_EQ(said.find("replaced"), std::string::npos) << said;
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
}

TEST_F(StoredFileTest, SomethingThatIsNoFileIsNeverWrittenOver)
{
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const auto outcome = Load();
    EXPECT_EQ(outcome.State, StoredFileState::LeftAlone);
    EXPECT_EQ(outcome.Problem, "is not a regular file");
    // Zero saves: a FIFO at the path is never opened for writing or saved over.
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(std::filesystem::is_fifo(file));
    EXPECT_EQ(memory, "dflt") << "the defaults stand in";
}

TEST_F(StoredFileTest, AMissingFileIsCreatedOrSaysWhyNot)
{
    // A missing file takes the defaults and saves them in its place.
    EXPECT_EQ(Load().State, StoredFileState::Created);
    EXPECT_EQ(ReadText(file), "dflt");

    std::filesystem::remove(file);
    saveError = EROFS;
    const auto outcome = Load();
    EXPECT_EQ(outcome.State, StoredFileState::Created);
    EXPECT_FALSE(outcome.Saved);
    // The message names the path and the errno text, then says what is used instead.
    EXPECT_EQ(DescribeStoredFile(file, outcome, "the defaults"),
              "could not create " + file.string() + " (Read-only file system); using the defaults");
}

TEST_F(StoredFileTest, AnOversizedFileIsRejectedWithoutReadingItAll)
{
    WriteText(file, "good and more");
    const auto outcome = Load();
    EXPECT_EQ(outcome.State, StoredFileState::Replaced);
    // Thirteen bytes against a limit of four are rejected as too long, and then replaced like any
    // other bad file.
    EXPECT_EQ(outcome.Problem, "is longer than 4 bytes");
}

} // namespace
} // namespace halcyrix
