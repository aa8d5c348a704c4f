/*
 * Tests reading INI text through IniFile and editing a single line with SetIniKey. Section and key
 * names are matched without regard to case, and values are trimmed and unquoted. A write changes
 * one line and keeps every other byte, including comments, lines without '=', repeated sections
 * and CRLF endings. A file that is too large, or is not a regular file, is neither read nor
 * written. A missing file is created on the first write.
 */
#include "platform/ini_file.h"
#include "platform/ini_edit.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

TEST(IniFile, ReadsCaseInsensitiveTrimmedValues)
{
    // Spaces around the value are dropped and the quotes around WWW's value are removed.
    const IniFile ini = IniFile::FromText("[Setting]\n  Language =  2  \nWWW=\"https://a.invalid/\"\n");
    EXPECT_EQ(ini.ReadString("SETTING", "language"), "2");
    EXPECT_EQ(ini.ReadString("Setting", "WWW"), "https://a.invalid/");
    // The third argument is returned both for a key that is absent and for a section that is
    // absent.
    EXPECT_EQ(ini.ReadString("Setting", "Missing", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadString("Other", "Language", "none"), "none");
}

TEST(IniFile, WritingAKeyKeepsTheRestOfTheFile)
{
    TempDir dir;
    const auto path = dir / "config.ini";
    WriteText(path, "; comment kept\n[Setting]\nVID=3A7C\nLanguage=1\nHelp=file:///x\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteString("Setting", "language", "2"));
    ASSERT_TRUE(ini.WriteString("Setting", "CurrentProfile", "4"));
    const std::string text = ReadText(path);
    EXPECT_NE(text.find("; comment kept"), std::string::npos);
    EXPECT_NE(text.find("VID=3A7C"), std::string::npos);
    EXPECT_NE(text.find("Help=file:///x"), std::string::npos);
    EXPECT_EQ(IniFile(path).ReadString("Setting", "Language"), "2");
    EXPECT_EQ(IniFile(path).ReadString("Setting", "CurrentProfile"), "4");
    // A new key is appended after the keys already in the section, not placed at the front.
    EXPECT_LT(text.find("VID"), text.find("CurrentProfile")) << "existing keys keep their place";
}

TEST(IniFile, MissingFileIsCreatedOnFirstWrite)
{
    TempDir dir;
    IniFile ini(dir / "currentDpi.ini");
    EXPECT_EQ(ini.ReadString("Setting", "DPI"), "");
    ASSERT_TRUE(ini.WriteString("Setting", "DPI", "-1"));
    // A missing file is created holding only the section header and the key, with LF endings.
    EXPECT_EQ(ReadText(dir / "currentDpi.ini"), "[Setting]\nDPI=-1\n");
}

TEST(IniFile, WriteFailureIsReported)
{
    TempDir dir;
    IniFile ini(dir / "missing-folder" / "config.ini");
    // The parent folder does not exist, so WriteString returns false rather than creating it.
    EXPECT_FALSE(ini.WriteString("Setting", "DPI", "1"));
}

TEST(IniFile, OversizedFileIsNeitherReadNorRewritten)
{
    TempDir dir;
    const auto path = dir / "huge.ini";
    // About five mebibytes of semicolons follow a valid DPI line. The file is over IniFile's
    // limit, so even that line is not read, the write is refused and the size stays the same.
    const std::string huge = "[Setting]\nDPI=3\n" + std::string(5 * 1024 * 1024, ';');
    WriteText(path, huge);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Setting", "DPI"), "");
    EXPECT_FALSE(ini.WriteString("Setting", "DPI", "1"));
    EXPECT_EQ(std::filesystem::file_size(path), huge.size());
}

// Setting one key changes that key's line and nothing else, as the desktop's
// own INI writers do: lines without "=", comments at the end of a section,
// a second section of the same name and the line endings all stay.
TEST(SetIniKey, ChangesOneLineOnly)
{
    struct Case {
        const char* what;
        const char* before;
        const char* key;
        const char* after;
    };
    const Case cases[] = {
        {"value replaced, names compared without case", "[SETTING]\nlanguage = 1\n", "Language",
         "[SETTING]\nlanguage =2\n"},
        {"the first of two equal keys", "[Setting]\nLanguage=1\nLanguage=0\n", "Language",
         "[Setting]\nLanguage=2\nLanguage=0\n"},
        {"lines without = and trailing comments stay", "[Setting]\nVID=3A7C\njunk line\n; note\n[Other]\nx=1\n",
         "Language", "[Setting]\nVID=3A7C\njunk line\n; note\nLanguage=2\n[Other]\nx=1\n"},
        {"added after the last line of the section, before blank lines", "[Setting]\nVID=3A7C\n\n[Other]\n",
         "Language", "[Setting]\nVID=3A7C\nLanguage=2\n\n[Other]\n"},
        {"a second section of the same name stays", "[Setting]\nA=1\n[Setting]\nLanguage=1\n", "Language",
         "[Setting]\nA=1\nLanguage=2\n[Setting]\nLanguage=1\n"},
        {"Windows line endings", "[Setting]\r\nVID=3A7C\r\n", "Language",
         "[Setting]\r\nVID=3A7C\r\nLanguage=2\r\n"},
        {"a last line without line ending", "[Setting]\nVID=3A7C", "Language", "[Setting]\nVID=3A7C\nLanguage=2\n"},
        {"a missing section goes at the end", "VID=3A7C\n", "Language", "VID=3A7C\n[Setting]\nLanguage=2\n"},
        {"an empty file", "", "Language", "[Setting]\nLanguage=2\n"},
        {"a commented-out key is no key", "[Setting]\n;Language=1\n", "Language",
         "[Setting]\n;Language=1\nLanguage=2\n"},
    };
    // Each case sets the key to 2 in section Setting. A key is added after the last non-blank line
    // of the first [Setting] section, even when a later section of that name already holds it.
    for (const Case& c : cases)
        EXPECT_EQ(SetIniKey(c.before, "Setting", c.key, "2"), c.after) << c.what;
}

TEST(IniFile, AWriteKeepsEveryOtherByteOfTheFile)
{
    TempDir dir;
    const auto path = dir / "config.ini";
    const std::string before = "[Setting]\r\nVID=3A7C\r\nno equals sign here\r\n; trailing comment\r\n";
    WriteText(path, before);
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteString("Setting", "VID", "1234"));
    // The CRLF endings, the line without '=' and the comment stay byte for byte; only VID's value
    // changes.
    EXPECT_EQ(ReadText(path), "[Setting]\r\nVID=1234\r\nno equals sign here\r\n; trailing comment\r\n");
    // Reading through the same object afterwards gives the new value, so its view follows its own
    // write.
    EXPECT_EQ(ini.ReadString("Setting", "VID"), "1234") << "the file reads as written";
}

TEST(IniFile, AFileThatCannotBeReadIsNeverWritten)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "config.ini");
    IniFile ini(dir / "config.ini");
    // A folder at the path is recorded as NotRegularFile when the object is built, and any write
    // is then refused.
    EXPECT_EQ(ini.Problem(), FileProblem::NotRegularFile);
    EXPECT_FALSE(ini.WriteString("Setting", "DPI", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "config.ini"));
}

TEST(IniFile, ARepeatedKeyReadsAsTheLineAWriteWouldChange)
{
    const IniFile ini = IniFile::FromText("[Setting]\nLanguage=1\nLanguage=0\n");
    // The first of two equal keys is read, which is the same line SetIniKey would change.
    EXPECT_EQ(ini.ReadString("Setting", "Language"), "1");
}

} // namespace
} // namespace halcyrix
