#include "platform/ini_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

TEST(IniFile, ReadsCaseInsensitiveTrimmedValues)
{
    const IniFile ini = IniFile::FromText("[Setting]\n  Language =  2  \nWWW=\"https://a.invalid/\"\n");
    EXPECT_EQ(ini.ReadString("SETTING", "language"), "2");
    EXPECT_EQ(ini.ReadString("Setting", "WWW"), "https://a.invalid/");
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
    EXPECT_LT(text.find("VID"), text.find("CurrentProfile")) << "existing keys keep their place";
}

TEST(IniFile, MissingFileIsCreatedOnFirstWrite)
{
    TempDir dir;
    IniFile ini(dir / "currentDpi.ini");
    EXPECT_EQ(ini.ReadString("Setting", "DPI"), "");
    ASSERT_TRUE(ini.WriteString("Setting", "DPI", "-1"));
    EXPECT_EQ(ReadText(dir / "currentDpi.ini"), "[Setting]\nDPI=-1\n");
}

TEST(IniFile, WriteFailureIsReported)
{
    TempDir dir;
    IniFile ini(dir / "missing-folder" / "config.ini");
    EXPECT_FALSE(ini.WriteString("Setting", "DPI", "1"));
}

TEST(IniFile, OversizedFileIsNeitherReadNorRewritten)
{
    TempDir dir;
    const auto path = dir / "huge.ini";
    const std::string huge = "[Setting]\nDPI=3\n" + std::string(5 * 1024 * 1024, ';');
    WriteText(path, huge);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Setting", "DPI"), "");
    EXPECT_FALSE(ini.WriteString("Setting", "DPI", "1"));
    EXPECT_EQ(std::filesystem::file_size(path), huge.size());
}

} // namespace
} // namespace halcyrix
