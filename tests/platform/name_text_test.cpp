/*
 * Tests how names are handled as UTF-16. Utf16Field<N> stores text in N units, cuts it only at
 * whole characters, zeroes the rest and can drop unpaired surrogate halves in place. PrintableName
 * removes control characters and lone halves, while EscapedForTerminal shows them as visible
 * escapes. The pair kHigh, kLow is the one character outside the basic plane that the tests use.
 */
#include "platform/name_text.h"
#include "platform/utf16_field.h"

#include <gtest/gtest.h>

#include <string>

namespace halcyrix {
namespace {

constexpr char16_t kHigh = 0xD83D, kLow = 0xDE00;  // the halves of U+1F600
const std::u16string kEmoji{kHigh, kLow};

// The units a 16-unit field (a macro name, cut at 15) holds after setText.
std::u16string Stored(std::u16string_view text, std::size_t maxUnits = 15)
{
    Utf16Field<16> field;
    field.setText(text, maxUnits);
    std::u16string units;
    for (std::size_t i = 0; i < 16; ++i)
        units.push_back(field.unit(i));
    // Keeps only the units before the first NUL, which marks where the stored text ends.
    return units.substr(0, units.find(u'\0'));
}

TEST(Utf16FieldWriter, CutsOnlyBetweenWholeCharacters)
{
    const struct {
        const char* what;
        std::u16string text;
        std::u16string stored;
    } cases[] = {
        {"fits", u"Fire", u"Fire"},
        {"cut in units", u"abcdefghijklmnopq", u"abcdefghijklmno"},
        {"a pair that fits", u"abcdefghijklm" + kEmoji, u"abcdefghijklm" + kEmoji},
        {"a pair across the end goes whole", u"abcdefghijklmn" + kEmoji + u"x", u"abcdefghijklmn"},
        {"Chinese", u"宏一二三四五六七八九十甲乙丙丁戊", u"宏一二三四五六七八九十甲乙丙丁"},
        {"a lone high half", std::u16string(u"ab") + kHigh + u"c", u"abc"},
        {"a lone low half", std::u16string(u"ab") + kLow + u"c", u"abc"},
        {"halves the wrong way round", std::u16string(u"a") + kLow + kHigh + u"b", u"ab"},
        {"a high half at the very end", std::u16string(u"ab") + kHigh, u"ab"},
        {"nothing after a NUL", std::u16string(u"ab\0hidden", 9), u"ab"},
    };
    // With the limit of 15, fourteen letters plus a pair would need 16 units, so the whole pair is
    // dropped rather than split. Lone or reversed halves are removed, and text after a NUL is
    // ignored.
    for (const auto& c : cases)
        EXPECT_EQ(Stored(c.text), c.stored) << c.what;
}

TEST(Utf16FieldWriter, ZeroesEverythingAfterTheText)
{
    Utf16Field<16> field;
    // Filling the field with 0xAB first shows that setText writes zeros over every unit after the
    // text.
    field.bytes().fill(0xAB);
    field.setText(std::u16string(u"abcdefghijklmn") + kEmoji, 15);
    // The dropped pair leaves the text in units 0 to 13, so units 14 and 15 must both be zero.
    for (std::size_t i = 14; i < 16; ++i)
        EXPECT_EQ(field.unit(i), 0) << i;
}

TEST(Utf16FieldRepair, DropsHalvesAndKeepsEveryOtherByte)
{
    Utf16Field<8> field;
    const std::u16string units{u'a', kHigh, u'b', kEmoji[0], kEmoji[1], 0, u'z', kHigh};
    for (std::size_t i = 0; i < units.size(); ++i)
        field.setUnit(i, units[i]);
    // Returns true because halves were dropped. The kept units before the NUL shift left to close
    // the gaps.
    EXPECT_TRUE(field.dropLoneSurrogates());
    EXPECT_EQ(field.text(), u"ab" + kEmoji);
    // Units 0 to 3 now hold a, b and the pair, so the NUL that ends the name sits at unit 4.
    EXPECT_EQ(field.unit(4), 0);
    EXPECT_EQ(field.unit(6), u'z') << "what lies after the name is not the repair's business";
    // The lone high half after the NUL is left untouched.
    EXPECT_EQ(field.unit(7), kHigh);
    EXPECT_FALSE(field.dropLoneSurrogates()) << "a whole name stays as it is";
}

TEST(PrintableName, LeavesOutControlCharactersAndHalves)
{
    const struct {
        std::u16string text;
        std::u16string printable;
    } cases[] = {
        {u"Fire", u"Fire"},
        {u"two\nlines", u"twolines"},
        {u"tab\tand\rreturn", u"tabandreturn"},
        {std::u16string(u"a\0b", 3), u"ab"},
        {u"esc\x1B[31m", u"esc[31m"},
        {u"del\x7F" u"c1\x85", u"delc1"},
        {u"line\u2028sep", u"linesep"},
        {u"空格 ok", u"空格 ok"},
        {std::u16string(u"x") + kHigh, u"x"},
        {kEmoji, kEmoji},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableName(c.text), c.printable);
}

TEST(EscapedForTerminal, ShowsWhatATerminalWouldActOn)
{
    const struct {
        std::u16string text;
        const char* shown;
    } cases[] = {
        {u"Fire", "Fire"},
        {u"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {u"back\\slash", "back\\\\slash"},
        {u"\x1B[2J", "\\x1B[2J"},
        {u"c1\x9B", "c1\\u{009B}"},
        {u"配置😀", "配置😀"},
        {std::u16string(u"half") + kHigh, "half\xEF\xBF\xBD"},
    };
    // A C1 control is shown as a braced four-digit code point. A lone half becomes U+FFFD, written
    // as three UTF-8 bytes.
    for (const auto& c : cases)
        EXPECT_EQ(EscapedForTerminal(c.text), c.shown);
}

} // namespace
} // namespace halcyrix
