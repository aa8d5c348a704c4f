/*
 * Tests how the program reads and repairs its config.ini, and the smaller current-DPI file, in a
 * temporary folder. Each test writes a file and calls LoadConfiguration or a save function. It
 * then checks the parsed AppSettings, the load report (keys added, not written, malformed, missing
 * section, problem) and the bytes left on disk. Key values are read back through IniFile.
 */
#include "state/app_settings.h"

#include "device/receiver_identity.h"
#include "platform/ini_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

namespace halcyrix {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

class AppSettingsTest : public testing::Test {
protected:
    // The program folder is a subfolder of the temporary one and does not exist until it is made
    // here, so files placed under it can be written.
    AppSettingsTest() { std::filesystem::create_directory(folders.ExeFolder); }

    std::string Key(const std::string& key) const
    {
        // Reads the file on disk afresh on each call. The "<missing>" default tells an absent key
        // apart from one whose value is empty.
        return IniFile(folders.ConfigIni()).ReadString("Setting", key, "<missing>");
    }

    TempDir dir;
    // The program folder lives inside the temporary folder, so every file the tests touch is
    // removed with it.
    DataFolders folders{dir / "program", dir.path()};
};

// Formats a value as at least four uppercase hex digits, zero-padded, the form the loader writes
// for VID and PID. For example, 0x1F gives "001F".
std::string Hex4(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

TEST_F(AppSettingsTest, FirstStartWithoutAnyFileWritesEveryNumericKey)
{
    // With neither config.ini nor a factory copy, the loader writes defaults for the numeric keys
    // only. WWW and Help stay absent.
    const auto loaded = LoadConfiguration(folders);
    EXPECT_FALSE(loaded.Report.CopiedFactorySettings);
    EXPECT_EQ(Key("VID"), Hex4(DefaultVid));
    EXPECT_EQ(Key("PID"), Hex4(DefaultPid));
    const std::pair<const char*, const char*> defaults[] = {
        {"CurrentProfile", "0"}, {"Language", "-1"}, {"DPI Indicator", "0"}, {"BatteryNotification", "1"},
        {"BatteryMaxVol", "420"},
        {"BatteryMinVol", "300"}, {"BatteryDetectPercent", "50"}, {"BatteryValidMin", "0"},
        {"BatteryValidMax", "249"}, {"WWW", "<missing>"}, {"Help", "<missing>"},
    };
    for (const auto& [key, value] : defaults)
        EXPECT_EQ(Key(key), value) << key;
    EXPECT_EQ(loaded.Settings.Vid, DefaultVid);
    // The raw thresholds follow from the default voltages through BatteryRawOfVoltage: 300 gives
    // 212 and 420 gives 255, as the test further down traces.
    EXPECT_EQ(loaded.Settings.BatteryLowRaw, 212);
    EXPECT_EQ(loaded.Settings.BatteryHighRaw, 255);
    // Eleven keys: VID, PID and the nine numeric keys in the table above.
    EXPECT_EQ(loaded.Report.KeysAdded.size(), 11u);
}

TEST_F(AppSettingsTest, FactorySettingsAreCopiedOnlyWhenThereIsNoConfiguration)
{
    WriteText(folders.FactoryConfigIni(), "[Setting]\nVID=1234\nWWW=https://example.invalid/\n");
    auto loaded = LoadConfiguration(folders);
    EXPECT_TRUE(loaded.Report.CopiedFactorySettings);
    // "1234" in the file is hex, so it becomes 0x1234.
    EXPECT_EQ(loaded.Settings.Vid, 0x1234);
    EXPECT_EQ(loaded.Settings.WwwLink, "https://example.invalid/");

    WriteText(folders.FactoryConfigIni(), "[Setting]\nVID=5678\n");
    // The second load finds config.ini already present, so the changed factory file is ignored and
    // the earlier VID stands.
    loaded = LoadConfiguration(folders);
    EXPECT_FALSE(loaded.Report.CopiedFactorySettings);
    EXPECT_EQ(loaded.Settings.Vid, 0x1234);
}

// One VID spelling, the value the loader should give, and whether it should list VID as malformed.
struct HexCase {
    const char* text;
    int expected;
    bool malformed;
};

// Lets gtest name a failing case by its text instead of by the struct's bytes.
void PrintTo(const HexCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class HexKey : public AppSettingsTest, public testing::WithParamInterface<HexCase> {};

TEST_P(HexKey, IsReadAsDigitsWithoutPrefix)
{
    WriteText(folders.ConfigIni(), std::string("[Setting]\nVID=") + GetParam().text + "\n");
    const auto loaded = LoadConfiguration(folders);
    EXPECT_EQ(loaded.Settings.Vid, GetParam().expected);
    // Only the first malformed entry is checked, since VID is the only key written.
    const bool reported = !loaded.Report.MalformedKeys.empty() && loaded.Report.MalformedKeys[0] == "VID";
    EXPECT_EQ(reported, GetParam().malformed);
    if (GetParam().malformed) {
        EXPECT_EQ(Key("VID"), GetParam().text) << "the user's text stays in the file";
    }
}

// Leading zeros are allowed however many there are ("00000000000000001F" gives 0x1F). Nine
// significant digits, a "0x" prefix, a sign or a non-hex letter make the key malformed, and the
// default is used.
INSTANTIATE_TEST_SUITE_P(Cases, HexKey,
                         testing::Values(HexCase{"3a7c", 0x3A7C, false}, HexCase{"1F", 0x1F, false},
                                         HexCase{"0x3A7C", DefaultVid, true}, HexCase{"12G4", DefaultVid, true},
                                         HexCase{"-12", DefaultVid, true},
                                         HexCase{"000003A7C", 0x3A7C, false},
                                         HexCase{"00000000000000001F", 0x1F, false},
                                         HexCase{"0000", 0, false},
                                         HexCase{"123456789", DefaultVid, true}));

// A config.ini that is there but cannot be read keeps every byte, and the
// report says why instead of claiming keys were added.
TEST_F(AppSettingsTest, AConfigurationThatCannotBeReadIsLeftAlone)
{
    // The section header makes the file longer than IniFile::kMaxBytes by its own length, so the
    // size check alone rejects it.
    const std::string huge = "[Setting]\nLanguage=2\n" + std::string(IniFile::kMaxBytes, ';');
    WriteText(folders.ConfigIni(), huge);
    const auto tooLarge = LoadConfiguration(folders);
    EXPECT_EQ(tooLarge.Report.Problem, "is larger than 4194304 bytes");
    EXPECT_TRUE(tooLarge.Report.KeysAdded.empty());
    EXPECT_TRUE(tooLarge.Report.KeysNotWritten.empty());
    // The size is unchanged, so the loader neither rewrote nor truncated the file.
    EXPECT_EQ(std::filesystem::file_size(folders.ConfigIni()), huge.size());
    EXPECT_EQ(tooLarge.Settings.Vid, DefaultVid);

    std::filesystem::remove(folders.ConfigIni());
    // Opening a FIFO for reading blocks until a writer appears, so the loader has to see that the
    // path is not a regular file before opening it, or this test would hang.
    ASSERT_EQ(::mkfifo(folders.ConfigIni().c_str(), 0600), 0);
    const auto fifo = LoadConfiguration(folders);  // must not wait for a writer
    EXPECT_EQ(fifo.Report.Problem, "is not a regular file");
    EXPECT_TRUE(fifo.Report.KeysAdded.empty());
    // The FIFO is still there: the loader did not replace it with a fresh file.
    EXPECT_TRUE(std::filesystem::is_fifo(folders.ConfigIni()));
}

TEST_F(AppSettingsTest, AConfigurationWithoutItsSectionIsNamed)
{
    WriteText(folders.ConfigIni(), "VID=1234\nLanguage=2\n");
    const auto loaded = LoadConfiguration(folders);
    EXPECT_TRUE(loaded.Report.MissingSection);
    EXPECT_EQ(loaded.Settings.Vid, DefaultVid) << "keys outside the section are not read";
    // The missing section is appended after the user's lines, and the defaults go under it.
    EXPECT_EQ(ReadText(folders.ConfigIni()).rfind("VID=1234\nLanguage=2\n[Setting]\n", 0), 0u)
        << "the user's lines stay first, as they were";
    // The first load added the section, so a second load no longer reports it missing.
    EXPECT_FALSE(LoadConfiguration(folders).Report.MissingSection);
}

TEST_F(AppSettingsTest, KeysThatCannotBeWrittenAreNotReportedAsAdded)
{
    WriteText(folders.ConfigIni(), "[Setting]\nVID=3A7C\n");
    ::chmod(folders.ConfigIni().c_str(), 0444);
    const auto loaded = LoadConfiguration(folders);
    EXPECT_TRUE(loaded.Report.KeysAdded.empty());
    // Every numeric key but VID is missing, and all of them fail to write to the read-only file:
    // ten of the eleven.
    EXPECT_EQ(loaded.Report.KeysNotWritten.size(), 10u) << "every numeric key but VID";
    EXPECT_EQ(ReadText(folders.ConfigIni()), "[Setting]\nVID=3A7C\n") << "a read-only file stays as it is";
}

TEST_F(AppSettingsTest, EmptyValueIsTreatedLikeAMissingKey)
{
    WriteText(folders.ConfigIni(), "[Setting]\nVID=\nLanguage=2\n");
    const auto loaded = LoadConfiguration(folders);
    EXPECT_EQ(loaded.Settings.Vid, DefaultVid);
    // The empty value is replaced in the file by the default, written as a missing key would be.
    EXPECT_EQ(Key("VID"), Hex4(DefaultVid));
    EXPECT_EQ(loaded.Settings.Language, 2);
}

TEST_F(AppSettingsTest, MalformedDecimalFallsBackToTheDefault)
{
    // "two" is not a number, and 99999999999 does not fit an int. Both fall back to their defaults
    // and are reported, and their text stays in the file.
    WriteText(folders.ConfigIni(), "[Setting]\nLanguage=two\nBatteryValidMax=99999999999\n");
    const auto loaded = LoadConfiguration(folders);
    EXPECT_EQ(loaded.Settings.Language, -1);
    EXPECT_EQ(loaded.Settings.BatteryValidMax, 249);
    EXPECT_EQ(loaded.Report.MalformedKeys, (std::vector<std::string>{"Language", "BatteryValidMax"}));
    EXPECT_EQ(Key("Language"), "two");
}

TEST_F(AppSettingsTest, CurrentProfileOutsideTheFiveFallsBackToTheFirst)
{
    // Only 0 to 4 are valid profile numbers; anything else becomes profile 0.
    for (const char* value : {"5", "-1", "700"}) {
        WriteText(folders.ConfigIni(), std::string("[Setting]\nCurrentProfile=") + value + "\n");
        EXPECT_EQ(LoadConfiguration(folders).Settings.CurrentProfile, 0) << value;
    }
    WriteText(folders.ConfigIni(), "[Setting]\nCurrentProfile=4\n");
    EXPECT_EQ(LoadConfiguration(folders).Settings.CurrentProfile, 4);
}

TEST_F(AppSettingsTest, KeysAndSectionsAreCaseInsensitive)
{
    // The section and key names differ from the expected ones only in case, and spaces around '='
    // are ignored.
    WriteText(folders.ConfigIni(), "[setting]\ncurrentprofile = 3\ndpi indicator=1\n");
    const auto loaded = LoadConfiguration(folders);
    EXPECT_EQ(loaded.Settings.CurrentProfile, 3);
    EXPECT_EQ(loaded.Settings.DpiIndicator, 1);
}

TEST(BatteryRawOfVoltage, TruncatesAndClamps)
{
    EXPECT_EQ(BatteryRawOfVoltage(300, 50), 212);
    EXPECT_EQ(BatteryRawOfVoltage(420, 50), 255);  // 297 clamped
    EXPECT_EQ(BatteryRawOfVoltage(-5, 50), 0);
    // Very large inputs still clamp to 255 rather than overflowing.
    EXPECT_EQ(BatteryRawOfVoltage(2'000'000'000, 2'000'000'000), 255);
}

TEST_F(AppSettingsTest, MaximumBelowMinimumRaisesFullToEmpty)
{
    // The maximum voltage is below the minimum, so the high raw value is raised to the low one
    // (212, from 300).
    WriteText(folders.ConfigIni(), "[Setting]\nBatteryMaxVol=250\nBatteryMinVol=300\n");
    const auto loaded = LoadConfiguration(folders);
    EXPECT_EQ(loaded.Settings.BatteryLowRaw, 212);
    EXPECT_EQ(loaded.Settings.BatteryHighRaw, 212);
}

TEST_F(AppSettingsTest, SavingTheProfileSettingsKeepsTheRestOfTheFile)
{
    // Comments, other keys and other sections must survive a save that changes only the profile
    // keys.
    WriteText(folders.ConfigIni(), "; my notes\n[Setting]\nVID=3A7C\nWWW=https://example.invalid/\n[Other]\nx=1\n");
    AppSettings settings;
    settings.CurrentProfile = 3;
    settings.DpiIndicator = 1;
    ASSERT_TRUE(SaveProfileSettings(folders, settings));
    const std::string text = ReadText(folders.ConfigIni());
    EXPECT_NE(text.find("; my notes"), std::string::npos);
    EXPECT_NE(text.find("WWW=https://example.invalid/"), std::string::npos);
    EXPECT_NE(text.find("[Other]"), std::string::npos);
    EXPECT_EQ(Key("CurrentProfile"), "3");
    EXPECT_EQ(Key("DPI Indicator"), "1");
}

TEST_F(AppSettingsTest, FollowingTheActiveProgramIsOnUntilTurnedOffAndOnlyWrittenWhenTurned)
{
    // FollowActiveProgram defaults to 1 but, unlike the numeric keys above, is not written on
    // load.
    EXPECT_EQ(LoadConfiguration(folders).Settings.FollowActiveProgram, 1);
    EXPECT_EQ(Key("FollowActiveProgram"), "<missing>");
    AppSettings settings = LoadConfiguration(folders).Settings;
    settings.FollowActiveProgram = 0;
    ASSERT_TRUE(SaveFollowActiveProgram(folders, settings));
    EXPECT_EQ(Key("FollowActiveProgram"), "0");
    EXPECT_EQ(LoadConfiguration(folders).Settings.FollowActiveProgram, 0);
    WriteText(folders.ConfigIni(), "[Setting]\nFollowActiveProgram=yes\n");
    // Text that is not a number leaves the setting on instead of being reported.
    EXPECT_EQ(LoadConfiguration(folders).Settings.FollowActiveProgram, 1) << "text that is no number keeps it on";
}

TEST_F(AppSettingsTest, CurrentDpiFileIsCreatedWhenMissing)
{
    // Reading a missing current-DPI file creates it with DPI=-1 and returns -1.
    EXPECT_EQ(ReadCurrentDpi(folders), -1);
    EXPECT_EQ(IniFile(folders.CurrentDpiIni()).ReadString("Setting", "DPI"), "-1");
    ASSERT_TRUE(WriteCurrentDpi(folders, 4));
    EXPECT_EQ(ReadCurrentDpi(folders), 4);
}

} // namespace
} // namespace halcyrix

namespace halcyrix {
namespace {

// The udev rule matches attribute text, so the IDs are formatted here as four lowercase hex digits
// and searched for within the rule's quotes.
TEST(DefaultIdentity, TheShippedUdevRuleNamesTheSameReceiver)
{
    const std::string rules = test::ReadText(std::filesystem::path(PROJECT_SOURCE_DIR) / "data/70-halcyrix-mouse.rules");
    char vid[8], pid[8];
    std::snprintf(vid, sizeof vid, "%04x", static_cast<unsigned>(DefaultVid));
    std::snprintf(pid, sizeof pid, "%04x", static_cast<unsigned>(DefaultPid));
    EXPECT_NE(rules.find(std::string("ATTRS{idVendor}==\"") + vid + "\""), std::string::npos);
    EXPECT_NE(rules.find(std::string("ATTRS{idProduct}==\"") + pid + "\""), std::string::npos);
}

} // namespace
} // namespace halcyrix
