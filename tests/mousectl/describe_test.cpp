/*
 * Checks two formatting rules of the text descriptions: DescribeProfile reads a battery warning
 * level beyond the last known one as the last level, and both DescribeMacroLibrary and
 * DescribeProfile print names in quotes, with control characters and backslashes written as
 * escapes.
 */
#include "mousectl/describe.h"

#include "macros/macro_library.h"
#include "profiles/factory_profile.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

TEST(DescribeProfile, BatteryWarningAboveTheLastLevelReadsAsTheLast)
{
    ProfileRecord p = FactoryProfile(0);
    // Level 2 reads "15%" and level 5 "30%"; level 9 lies beyond the last level and still reads
    // "30%".
    for (const auto& [level, shown] : {std::pair{2, "15%"}, std::pair{5, "30%"}, std::pair{9, "30%"}}) {
        p.BatteryWarnLevel = static_cast<std::uint8_t>(level);
        EXPECT_NE(DescribeProfile(p).find(std::string("battery warning at ") + shown), std::string::npos) << level;
    }
}

TEST(DescribeNames, ControlCharactersAreEscapedNotPrinted)
{
    // Names written by an older program or by hand: a line break, an escape
    // sequence that would clear the terminal, a backslash.
    MacroLibraryImage image{};
    // MacroCount 2 makes both entries part of the description.
    image.MacroCount = 2;
    image.Entries[0] = NewMacroSlot();
    image.Entries[0].Head.MacroName.setText(u"two\nlines");
    image.Entries[1] = NewMacroSlot();
    image.Entries[1].Head.MacroName.setText(u"\x1B[2J\\");
    const std::string shown = DescribeMacroLibrary(image);
    // The line break appears as the two characters backslash and n, inside quotes.
    EXPECT_NE(shown.find("\"two\\nlines\""), std::string::npos) << shown;
    // ESC is written as \x1B, and the backslash in the name is doubled.
    EXPECT_NE(shown.find("\"\\x1B[2J\\\\\""), std::string::npos) << shown;
    // No raw ESC byte reaches the output.
    EXPECT_EQ(shown.find('\x1B'), std::string::npos);

    ProfileRecord p = FactoryProfile(0);
    p.ProfileName.setText(u"tab\there", kProfileNameUnits);
    EXPECT_NE(DescribeProfile(p).find("Profile \"tab\\there\""), std::string::npos);
}

} // namespace
} // namespace halcyrix
