/*
 * Checks KeyLegends, which names a key by the character a layout types on it while the KeyCode,
 * the key's position, stays the US one. Layout builds legends from a map of Linux input codes to
 * unshifted characters. Keys the map leaves out yield an empty string and keep their table names.
 * SetShownKeyLegends changes what KeyNameText returns, while KeyName always reads the fixed table.
 */
#include "macros/key_legends.h"

#include "macros/slot_display_text.h"

#include <gtest/gtest.h>

#include <map>

namespace halcyrix {
namespace {

// Keys (Linux input event codes) as a layout types them without modifiers.
KeyLegends Layout(const std::map<int, QString>& characters)
{
    // FromLayout asks this function for each input code. An empty QString means the layout has no
    // character on that key.
    return KeyLegends::FromLayout([&](int evdev) {
        const auto c = characters.find(evdev);
        return c != characters.end() ? c->second : QString();
    });
}

// Input codes of the US key positions the cases use.
constexpr int kQ = 16, kW = 17, kY = 21, kA = 30, kSemicolon = 39, kZ = 44, kM = 50, kComma = 51, kOne = 2,
              kMinus = 12, kGrave = 41;

TEST(KeyLegends, NameTheKeyAsTheLayoutPrintsItAndKeepThePosition)
{
    // The German map swaps Y and Z. Input code 44 types y there, and that key is KeyCode 26, so 26
    // is named Y.
    const KeyLegends german = Layout({{kY, "z"}, {kZ, "y"}, {kMinus, "\u00DF"}, {kSemicolon, "\u00F6"}, {kGrave, "^"},
                                      {kA, "a"}, {kOne, "1"}});
    const KeyLegends french = Layout({{kQ, "a"}, {kA, "q"}, {kW, "z"}, {kZ, "w"}, {kSemicolon, "m"}, {kM, ","},
                                      {kOne, "&"}});
    const KeyLegends russian = Layout({{kZ, "\u044F"}, {kA, "\u0444"}});
    // Letters are shown in upper case, so ö becomes Ö and я becomes Я, yet ß stays a single
    // character. Function keys, Enter and keypad keys keep the table name whatever the layout
    // holds. A code with no name gives an empty string.
    const struct {
        const char* what;
        const KeyLegends& legends;
        KeyCode code;
        const char* name;
    } cases[] = {
        {"German Y sits where US Z is", german, 26, "Y"},
        {"German Z", german, 25, "Z"},
        {"\u00DF stays \u00DF in upper case", german, 38, "\u00DF"},
        {"\u00D6", german, 47, "\u00D6"},
        {"a dead key by its accent", german, 27, "^"},
        {"the same letter keeps its name", german, 1, "A"},
        {"the same digit", german, 28, "1"},
        {"French A is US Q", french, 17, "A"},
        {"French Q is US A", french, 1, "Q"},
        {"French M is US ;:", french, 47, "M"},
        {"French , is US M", french, 13, ","},
        {"the digit row's own character", french, 28, "&"},
        {"Russian \u044F is US Z", russian, 26, "\u042F"},
        {"no character: the US name", russian, 2, "B"},
        {"keys without characters keep their names", french, 73, "F5"},
        {"Enter", french, 50, "Enter"},
        {"the keypad is no layout's", french, 93, "NPAD 0"},
        {"a code without a name", french, 40, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.legends.NameOf(c.code), QString::fromUtf8(c.name)) << c.what;
}

TEST(KeyLegends, TheUsLayoutReadsAsTheKeyTable)
{
    // Where the layout types what the US table expects, the table's own legend wins. So the
    // semicolon key keeps ;: rather than the layout's lone ;.
    const KeyLegends us = Layout({{kSemicolon, ";"}, {kComma, ","}, {kA, "a"}, {kMinus, "-"}, {kGrave, "`"}});
    for (const KeyCode code : {KeyCode{47}, KeyCode{52}, KeyCode{1}, KeyCode{38}, KeyCode{27}})
        EXPECT_EQ(us.NameOf(code), KeyLegends().NameOf(code)) << int{code};
    EXPECT_EQ(KeyLegends().NameOf(47), ";:");
}

TEST(KeyLegends, TheWindowShowsTheLegendsSetForItAndShowKeepsTheTable)
{
    SetShownKeyLegends(Layout({{kQ, "a"}, {kA, "q"}}));
    EXPECT_EQ(KeyNameText(17), "A");
    EXPECT_EQ(KeyName(17), "Q") << "the key table, which the command line prints, stays US";
    // Resets the shared legends so that later tests see the plain table again.
    SetShownKeyLegends({});
    EXPECT_EQ(KeyNameText(17), "Q");
}

} // namespace
} // namespace halcyrix
