/*
 * Tests KdeMouseSettings, which reads and writes WheelScrollLines in the [KDE] group of a
 * kdeglobals file and calls its callback after each successful write. It also tests
 * MakeDesktopMouseSettings, which picks the Plasma settings from XDG_CURRENT_DESKTOP. Each test
 * works in its own temporary folder.
 */
#include "device/kde_mouse_settings.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace halcyrix::test {
namespace {

class KdeMouseSettingsTest : public testing::Test {
protected:
    // Reads the whole file back as it is on disk.
    std::string Text() const
    {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempDir dir;
    std::filesystem::path file = dir / "kdeglobals";
    int notified = 0;
    // The callback only counts how many times the desktop was told of a change.
    KdeMouseSettings settings{file, [this] { ++notified; }};
};

TEST_F(KdeMouseSettingsTest, ReadsPlasmasDefaultWhereNothingIsSet)
{
    // With no file, and with a file lacking the key, the read gives 3.
    EXPECT_EQ(settings.WheelScrollLines(), 3);
    std::ofstream(file) << "[General]\nColorScheme=BreezeDark\n";
    EXPECT_EQ(settings.WheelScrollLines(), 3);
    std::ofstream(file) << "[KDE]\nWheelScrollLines=7\n";
    EXPECT_EQ(settings.WheelScrollLines(), 7);
    EXPECT_FALSE(settings.MouseTrails()) << "Plasma has no pointer trails";
}

TEST_F(KdeMouseSettingsTest, WritesOnlyItsKeyAndTellsTheDesktop)
{
    // The file mixes LF and CRLF endings and has a comment line; the write adds the key at the end
    // of [KDE] with CRLF and leaves every other byte as it was.
    const std::string before = "# mine\n[General]\r\nColorScheme=BreezeDark\r\n\r\n[KDE]\r\nSingleClick=false\r\n";
    std::ofstream(file, std::ios::binary) << before;
    ASSERT_TRUE(settings.SetWheelScrollLines(5));
    EXPECT_EQ(Text(), "# mine\n[General]\r\nColorScheme=BreezeDark\r\n\r\n[KDE]\r\nSingleClick=false\r\n"
                      "WheelScrollLines=5\r\n");
    EXPECT_EQ(settings.WheelScrollLines(), 5);
    EXPECT_EQ(notified, 1);
}

TEST_F(KdeMouseSettingsTest, WhatItCannotReadItLeavesAlone)
{
    std::ofstream(file) << "[KDE]\nWheelScrollLines=lots\n";
    // An unreadable value gives no value at all, not the default of 3.
    EXPECT_FALSE(settings.WheelScrollLines()) << "so the profile's lines are not applied";

    std::filesystem::remove(file);
    // With a folder in place of the file, both the read and the write fail and no notification is
    // sent.
    std::filesystem::create_directory(file);
    EXPECT_FALSE(settings.WheelScrollLines());
    EXPECT_FALSE(settings.SetWheelScrollLines(4));
    EXPECT_EQ(notified, 0);
}

TEST(DesktopMouseSettingsChoice, PlasmaOnlyWhereTheSessionIsKde)
{
    const struct {
        const char* desktop;
        bool plasma;
    } cases[] = {{"KDE", true}, {"ubuntu:GNOME", false}, {"X-Generic:kde", true}, {"", false}, {"KDEish", false}};
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString::fromLatin1(c.desktop));
        const auto settings = MakeDesktopMouseSettings(environment);
        EXPECT_EQ(dynamic_cast<KdeMouseSettings*>(settings.get()) != nullptr, c.plasma) << c.desktop;
    }
}

} // namespace
} // namespace halcyrix::test
