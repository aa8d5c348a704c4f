#include "profiles/profile_storage.h"

#include "profiles/factory_profile.h"
#include "support/row_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>


namespace halcyrix {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

std::vector<std::uint8_t> ImageOf(const ProfileRecord& record)
{
    const auto bytes = BytesOf(record);
    return {bytes.begin(), bytes.end()};
}

class ProfileStorageTest : public testing::Test {
protected:
    // Profiles go in a config subfolder that does not exist until a test or a load creates it.
    std::filesystem::path Folder() const { return dir.path() / "config"; }
    std::filesystem::path File(int i) const { return ProfileFilePath(Folder(), i); }

    std::vector<ProfileFileOutcome> Load(int currentProfile = 0, int currentDpi = -1)
    {
        // The third argument is -1 in every call here, and a currentDpi of -1 leaves each
        // profile's stored CPI level as it is.
        return LoadProfiles(profiles, Folder(), -1, currentProfile, currentDpi);
    }

    ProfileRecord Custom(int i) const
    {
        // The name "Custom" and a 1000 rate make this record distinct from the factory one, so a
        // rebuilt factory profile can be told apart; the recomputed checksum lets it load.
        ProfileRecord record = FactoryProfile(i);
        record.ProfileName.setText(u"Custom", kProfileNameUnits);
        record.ReportRate = kRate1000;
        record.Checksum = ProfileChecksum(record);
        return record;
    }

    TempDir dir;
    ProfileSet profiles;
};

TEST_F(ProfileStorageTest, FirstStartCreatesTheFiveFactoryFiles)
{
    const auto outcomes = Load();
    ASSERT_EQ(outcomes.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(outcomes[i].State, StoredFileState::Created);
        EXPECT_TRUE(outcomes[i].Saved);
        EXPECT_EQ(ReadBytes(File(i)), ImageOf(FactoryProfile(i))) << "Default" << i + 1 << ".pro";
        EXPECT_EQ(profiles.Table[i], FactoryProfile(i));
    }
    // The busy flag is set during the load and has to be cleared again once the load is done.
    EXPECT_FALSE(profiles.ProfileBusy);
}

TEST_F(ProfileStorageTest, ValidFilesAreLoadedAsTheyAre)
{
    ASSERT_TRUE(std::filesystem::create_directory(Folder()));
    for (int i = 0; i < 5; ++i)
        WriteBytes(File(i), ImageOf(Custom(i)));
    for (const auto& o : Load())
        EXPECT_EQ(o.State, StoredFileState::Loaded);
    EXPECT_EQ(profiles.Table[3], Custom(3));
}

struct DamagedFile {
    const char* what;
    // Takes a valid image by value and returns its damaged form.
    std::vector<std::uint8_t> (*damage)(std::vector<std::uint8_t>);
};

void PrintTo(const DamagedFile& d, std::ostream* os) { *os << d.what; }

class RejectedProfileFile : public ProfileStorageTest, public testing::WithParamInterface<DamagedFile> {};

TEST_P(RejectedProfileFile, IsReplacedByFactoryAndKeptAside)
{
    ASSERT_TRUE(std::filesystem::create_directory(Folder()));
    for (int i = 0; i < 5; ++i)
        WriteBytes(File(i), ImageOf(Custom(i)));
    // Only profile 1's file is damaged; the others stay valid custom files, so the last check
    // shows that one bad file does not spread.
    const auto damaged = GetParam().damage(ImageOf(Custom(1)));
    WriteBytes(File(1), damaged);

    const auto outcomes = Load();
    EXPECT_EQ(outcomes[1].State, StoredFileState::Replaced);
    EXPECT_EQ(profiles.Table[1], FactoryProfile(1));
    EXPECT_EQ(ReadBytes(File(1)), ImageOf(FactoryProfile(1)));
    auto bad = File(1);
    bad += ".bad";
    EXPECT_EQ(ReadBytes(bad), damaged) << "the user's file must survive";
    EXPECT_EQ(profiles.Table[0], Custom(0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedProfileFile,
    testing::Values(
        DamagedFile{"one byte appended",
                    [](std::vector<std::uint8_t> b) { b.push_back(0); return b; }},
        DamagedFile{"one byte short", [](std::vector<std::uint8_t> b) { b.pop_back(); return b; }},
        DamagedFile{"bad checksum", [](std::vector<std::uint8_t> b) { b[100] ^= 0x40; return b; }},
        DamagedFile{"empty", [](std::vector<std::uint8_t>) { return std::vector<std::uint8_t>{}; }}),
    test::RowName());

TEST_F(ProfileStorageTest, DeletedFileIsRecreatedAndOthersStayUntouched)
{
    ASSERT_TRUE(std::filesystem::create_directory(Folder()));
    for (int i = 0; i < 5; ++i)
        WriteBytes(File(i), ImageOf(Custom(i)));
    std::filesystem::remove(File(2));

    const auto outcomes = Load();
    EXPECT_EQ(outcomes[2].State, StoredFileState::Created);
    EXPECT_EQ(profiles.Table[2].ProfileName.text(), u"Default3");
    EXPECT_EQ(profiles.Table[2].LightColor, (std::array<std::uint8_t, 3>{0, 9, 9}));
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(ReadBytes(File(i)), ImageOf(Custom(i)));
}

TEST_F(ProfileStorageTest, ReportedCpiLevelAppliesInMemoryOnly)
{
    Load();
    const auto onDisk = ReadBytes(File(2));
    // The device reports profile index 2 at CPI level 4; only that profile takes the level, and
    // its file keeps the stored one.
    Load(/*currentProfile=*/2, /*currentDpi=*/4);
    EXPECT_EQ(profiles.Table[2].CurrentCpiLevel, 4);
    // Profile 1 keeps the factory level 1.
    EXPECT_EQ(profiles.Table[1].CurrentCpiLevel, 1);
    EXPECT_EQ(profiles.ActiveProfile, 2);
    EXPECT_EQ(ReadBytes(File(2)), onDisk);
}

TEST_F(ProfileStorageTest, UnknownCpiLevelLeavesTheProfilesLevel)
{
    Load(0, -1);
    EXPECT_EQ(profiles.Table[0].CurrentCpiLevel, 1);
    // A reported level of 6 is treated like -1.
    Load(0, 6);
    EXPECT_EQ(profiles.Table[0].CurrentCpiLevel, 1);
}

TEST_F(ProfileStorageTest, SaveStoresFreshChecksums)
{
    Load();
    // The checksum is left stale on purpose, so the reread succeeds only if saving recomputes it.
    profiles.Table[4].Brightness = 3;  // edited in place, checksum now stale
    ASSERT_TRUE(SaveProfiles(profiles, Folder(), 4));
    const auto reread = ParseProfileImage(ReadBytes(File(4)));
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->Brightness, 3);
}

TEST_F(ProfileStorageTest, SaveWhereNoFolderCanBeMadeFailsAndKeepsMemory)
{
    // A file in place of the profile folder blocks saving, even for root.
    test::WriteText(Folder(), "in the way");
    // The load cannot create the folder either, so no file is saved, yet the table is still filled
    // from factory profiles.
    const auto outcomes = Load();
    EXPECT_FALSE(outcomes[0].Saved);
    profiles.Table[0].Brightness = 3;
    EXPECT_FALSE(SaveProfiles(profiles, Folder(), -1));
    // A failed save keeps the in-memory edit.
    EXPECT_EQ(profiles.Table[0].Brightness, 3);
    EXPECT_EQ(profiles.Table[1], FactoryProfile(1));
}

TEST_F(ProfileStorageTest, AFileThatCouldNotBeReadIsNeverWrittenBySaving)
{
    Load();
    // Profile 3 cannot be read at the next load. A FIFO stands in for a
    // file the user may not read, which the superuser would read anyway.
    std::filesystem::remove(File(2));
    ASSERT_EQ(::mkfifo(File(2).c_str(), 0600), 0);
    const auto outcomes = Load();
    // LeftAlone: the FIFO is neither replaced nor moved aside to .bad.
    EXPECT_EQ(outcomes[2].State, StoredFileState::LeftAlone);
    EXPECT_EQ(UnreadProfileFiles(profiles, Folder()), std::vector<std::filesystem::path>{File(2)});

    // Writable by the time the user applies, it still holds what nobody
    // has seen: the factory profile in memory must not replace it.
    std::filesystem::remove(File(2));
    // Custom(2) is now on disk while memory still holds factory profile 2 for that slot.
    WriteBytes(File(2), ImageOf(Custom(2)));
    profiles.Table[0].Brightness = 3;
    profiles.Table[2].Brightness = 3;
    EXPECT_TRUE(SaveProfiles(profiles, Folder(), -1)) << "the other four are saved";
    EXPECT_EQ(ReadBytes(File(2)), ImageOf(Custom(2)));
    EXPECT_EQ(ParseProfileImage(ReadBytes(File(0)))->Brightness, 3);

    // Once a load has read it, it is the program's to save again.
    Load();
    EXPECT_TRUE(UnreadProfileFiles(profiles, Folder()).empty());
    EXPECT_EQ(profiles.Table[2], Custom(2));
}

TEST_F(ProfileStorageTest, AWriteOnlyFileIsNotReplacedByTheFactoryProfile)
{
    // The superuser ignores mode bits and would read the file, so the test would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads a write-only file";
    Load();
    WriteBytes(File(2), ImageOf(Custom(2)));
    // Mode 0200 leaves only write permission for the owner, so the load cannot read the file.
    ASSERT_EQ(::chmod(File(2).c_str(), 0200), 0);
    Load();
    SaveProfiles(profiles, Folder(), -1);
    // Read permission is restored so the bytes can be compared.
    ASSERT_EQ(::chmod(File(2).c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(File(2)), ImageOf(Custom(2)));
}

TEST_F(ProfileStorageTest, ExportThenImportGivesBackTheSameBytes)
{
    Load();
    profiles.ActiveProfile = 0;
    // A linked path is set so that the round trip covers fields beyond the name.
    profiles.Active().LinkedExePath.setText(u"/usr/games/some-game");
    const auto exported = dir / "mine.pro";
    ASSERT_TRUE(ExportProfile(profiles, exported));

    const ProfileRecord before = profiles.Active();
    profiles.ActiveProfile = 3;
    // The import lands in the active profile, slot 3, and overwrites it.
    ASSERT_TRUE(ImportProfile(profiles, exported));
    EXPECT_EQ(profiles.Table[3], before) << "the whole record, name and path included";
    EXPECT_EQ(ReadBytes(exported), ImageOf(before));
}

TEST_F(ProfileStorageTest, InvalidImportChangesNothing)
{
    Load();
    profiles.ActiveProfile = 1;
    auto bytes = ImageOf(Custom(0));
    // One extra byte makes the image the wrong size.
    bytes.push_back(0);
    WriteBytes(dir / "bad.pro", bytes);
    const ProfileTable before = profiles.Table;
    EXPECT_FALSE(ImportProfile(profiles, dir / "bad.pro"));
    // A missing file fails as well and leaves the table untouched.
    EXPECT_FALSE(ImportProfile(profiles, dir / "missing.pro"));
    EXPECT_EQ(profiles.Table, before);
}

} // namespace
} // namespace halcyrix
