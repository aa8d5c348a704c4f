/*
 * Checks the profile record's binary layout, checksum and load rules against images assembled by
 * hand. ExpectedFactoryImage writes each known field at its raw offset and seals the result with
 * the checksum, so comparing it with BytesOf(FactoryProfile(i)) catches any drift in the record.
 * The same image then feeds ParseProfileImage, whose size and checksum gates and name repairs are
 * checked by diffing the loaded bytes against the input. The remaining tests pin ResetProfiles'
 * index rules, nesting of the busy scope, and the colour-level and CPI-index mappings.
 */
#include "profiles/factory_profile.h"
#include "profiles/profile_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace halcyrix {
namespace {

// Factory profile image assembled from raw offsets, independently of the
// record's declaration, so a wrong field order or size shows here.
std::vector<std::uint8_t> ExpectedFactoryImage(int index)
{
    // 2289 bytes: offsets 0 to 2286 are data and the last two hold the checksum.
    std::vector<std::uint8_t> b(2289, 0);
    const std::string name = "Default" + std::to_string(index + 1);
    // The ASCII name is stored as UTF-16 little-endian, one unit per two bytes, so every high byte
    // and every unit after the name stays zero.
    for (std::size_t i = 0; i < name.size(); ++i)
        b[2 * i] = static_cast<std::uint8_t>(name[i]);

    struct Button {
        std::uint8_t cls, id, single, count, mask;
        std::vector<std::uint8_t> codes;
    };
    const Button left{0, 13, 135, 0, 0, {}}, right{0, 14, 136, 0, 0, {}}, middle{0, 15, 137, 0, 0, {}};
    const Button back{0, 20, 138, 0, 0, {}}, forward{0, 21, 139, 0, 0, {}};
    const Button disable{8, 56, 0, 1, 0, {0}}, cycle{8, 30, 0, 0, 0, {}};
    // Buttons 0 to 4 keep their mouse functions, button 6 cycles CPI and the other six are
    // disabled; disable is the one entry with a count of 1 and a single event code 0.
    const Button buttons[13] = {left, right, middle, back, forward, disable, cycle,
                                disable, disable, disable, disable, disable, disable};
    for (int j = 0; j < 13; ++j) {
        // Each button takes 88 bytes from offset 1084 and its template sits 37 bytes in, so button
        // 6's template starts at 1084 + 528 + 37 = 1649.
        const std::size_t t = 1084 + 88 * static_cast<std::size_t>(j) + 37;
        const Button& btn = buttons[j];
        b[t + 0] = btn.cls;
        b[t + 1] = btn.id;
        b[t + 2] = btn.single;
        // The template's fourth byte is the button's own index, whereas the shared template table
        // holds 0 there.
        b[t + 3] = static_cast<std::uint8_t>(j);
        b[t + 4] = btn.count;
        b[t + 5] = static_cast<std::uint8_t>(btn.count ^ kCheckMask);
        b[t + 6] = btn.mask;
        // Event codes begin 11 bytes into the template; bytes 7 to 10 stay zero.
        for (std::size_t k = 0; k < btn.codes.size(); ++k)
            b[t + 11 + k] = btn.codes[k];
    }

    const std::uint8_t block[] = {4, 1, 0, 2, 1, 2, 2};
    std::copy(std::begin(block), std::end(block), b.begin() + 2228);
    const std::uint8_t colours[5][3] = {{9, 9, 0}, {0, 9, 0}, {0, 9, 9}, {9, 0, 9}, {9, 0, 0}};
    std::copy(colours[index], colours[index] + 3, b.begin() + 2235);
    const std::uint8_t levels[30] = {1, 9, 0, 0, 0, 1, 9, 4, 0, 1, 1, 9, 9, 0, 2,
                                     1, 0, 9, 0, 3, 1, 0, 0, 9, 4, 1, 0, 9, 9, 5};
    std::copy(std::begin(levels), std::end(levels), b.begin() + 2238);
    b[2268] = 10;                    // pointer speed
    // 550 is 0x0226, stored as 0x26 then 0x02.
    b[2273] = 550 & 0xFF;            // double-click time, little-endian
    b[2274] = 550 >> 8;
    b[2277] = 3;                     // wheel lines
    b[2282] = 6;                     // trails

    // The checksum is the low 16 bits of 0x3851 plus every byte before it, written little-endian
    // at 2287 and 2288.
    unsigned sum = 0x3851;
    for (std::size_t i = 0; i < 2287; ++i)
        sum += b[i];
    b[2287] = static_cast<std::uint8_t>(sum & 0xFF);
    b[2288] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
    return b;
}

class FactoryProfileImage : public testing::TestWithParam<int> {};

TEST_P(FactoryProfileImage, MatchesTheFileFormatByteForByte)
{
    const ProfileRecord record = FactoryProfile(GetParam());
    const auto bytes = BytesOf(record);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), ExpectedFactoryImage(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(AllProfiles, FactoryProfileImage, testing::Range(0, 5));

TEST(ProfileChecksum, OfAnAllZeroRecordIsTheSeed)
{
    const ProfileRecord zero{};
    // 14417 is 0x3851, the seed used in ExpectedFactoryImage, because every summed byte is zero.
    EXPECT_EQ(ProfileChecksum(zero), 14417);
}

TEST(ProfileChecksum, IgnoresTheRecordsOwnChecksumBytes)
{
    ProfileRecord record = FactoryProfile(0);
    const auto sum = ProfileChecksum(record);
    // Only bytes before the checksum are summed, so any value written here leaves the result
    // unchanged.
    record.Checksum = 0xBEEF;
    EXPECT_EQ(ProfileChecksum(record), sum);
}

TEST(ProfileChecksum, DropsCarriesAbove16Bits)
{
    ProfileRecord record{};
    record.LinkedExePath.bytes().fill(0xFF);  // 1042 * 255 overflows 16 bits
    // 1042 bytes of 255 add 265710; with the seed 14417 that is 280127, and its low 16 bits are
    // 17983.
    EXPECT_EQ(ProfileChecksum(record), static_cast<std::uint16_t>(0x3851 + 1042 * 255));
}

TEST(ParseProfileImage, AcceptsOnlyExactSizeWithMatchingChecksum)
{
    const auto good = ExpectedFactoryImage(0);
    EXPECT_TRUE(ParseProfileImage(good).has_value());

    auto longer = good;
    longer.push_back(0);
    EXPECT_FALSE(ParseProfileImage(longer).has_value());

    auto shorter = good;
    shorter.pop_back();
    EXPECT_FALSE(ParseProfileImage(shorter).has_value());

    auto damaged = good;
    // One flipped bit in an otherwise correct image leaves the stored checksum wrong, which alone
    // must reject it.
    damaged[2228] ^= 1;
    EXPECT_FALSE(ParseProfileImage(damaged).has_value());
}

// A factory image with `edit` applied and its checksum made right again.
std::vector<std::uint8_t> EditedImage(const std::function<void(ProfileRecord&)>& edit)
{
    // Starts from profile 1's factory image as parsed, so each edit acts on a loaded record.
    ProfileRecord record = *ParseProfileImage(ExpectedFactoryImage(0));
    edit(record);
    // The checksum is recomputed after the edit so a case cannot fail on its checksum; only the
    // name rules then decide what the load changes.
    record.Checksum = ProfileChecksum(record);
    const auto bytes = BytesOf(record);
    return {bytes.begin(), bytes.end()};
}

TEST(ParseProfileImage, HoldsNamesToTheRecordsRulesAndKeepsEveryOtherByte)
{
    constexpr char16_t kHigh = 0xD83D, kLow = 0xDE00;
    const auto fullName = [](ProfileRecord& r) {
        // Units 'a' to 'u' fill all 21 units with no terminating zero.
        for (std::size_t i = 0; i < 21; ++i)
            r.ProfileName.setUnit(i, static_cast<char16_t>(u'a' + i));
    };
    const struct {
        const char* what;
        std::function<void(ProfileRecord&)> edit;
        std::vector<std::size_t> changedBytes;  // offsets before the checksum that the load changes
    } cases[] = {
        {"a name filling all 21 units keeps 20", fullName, {40}},
        {"half a character at the end of the name",
         [](ProfileRecord& r) {
             r.ProfileName.setText(u"Profile");
             // After the seven letters, unit 7 is a lone high surrogate at bytes 14 and 15, and
             // the load changes both.
             r.ProfileName.setUnit(7, kHigh);
         },
         {14, 15}},
        {"a whole pair stays",
         [](ProfileRecord& r) {
             // A high and a low surrogate together form one character, so the load changes no
             // byte.
             r.ProfileName.setText(std::u16string(u"P") + kHigh + kLow);
         },
         {}},
        {"a macro's name in a button",
         [](ProfileRecord& r) {
             // Unit 1 of the macro name lies at bytes 2 and 3 of button 5, which starts at 1084 +
             // 440. The low surrogate 0xDE00 has a zero low byte, so only byte 3 differs after the
             // load.
             r.Buttons[5].Template.FunctionClass = kClassMacro;
             r.Buttons[5].Head.MacroName.setUnit(0, u'm');
             r.Buttons[5].Head.MacroName.setUnit(1, kLow);
         },
         {1084 + 5 * 88 + 3}},
        {"the flags of a combination key are no name",
         [](ProfileRecord& r) {
             // Under the combination-key class the same bytes are not treated as a name, so the
             // lone surrogate is kept.
             r.Buttons[6].Template.FunctionClass = kClassComboKey;
             r.Buttons[6].Head.MacroName.setUnit(0, kLow);
         },
         {}},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> image = EditedImage(c.edit);
        const auto record = ParseProfileImage(image);
        ASSERT_TRUE(record.has_value()) << c.what << ": repaired, not taken for damage";
        const auto loaded = BytesOf(*record);
        std::vector<std::size_t> changed;
        // Only bytes before the checksum are compared, since a repair also changes the checksum.
        for (std::size_t i = 0; i < offsetof(ProfileRecord, Checksum); ++i) {
            if (loaded[i] != image[i])
                changed.push_back(i);
        }
        EXPECT_EQ(changed, c.changedBytes) << c.what;
        // A repaired record must carry a checksum that matches its new bytes.
        EXPECT_EQ(ProfileChecksum(*record), record->Checksum.value()) << c.what;
    }
    const auto full = ParseProfileImage(EditedImage(fullName));
    // Unit 20, 'u', sat at bytes 40 and 41; only byte 40 changed because 'u' has a zero high byte,
    // which leaves the twenty letters a to t.
    EXPECT_EQ(full->ProfileName.text(), u"abcdefghijklmnopqrst");
}

TEST(ResetProfiles, IndexAboveFourChangesNothing)
{
    ProfileTable table{};
    bool busy = false;
    ResetProfiles(table, busy, 5);
    EXPECT_EQ(table, ProfileTable{});
    EXPECT_FALSE(busy);
}

TEST(ResetProfiles, AnyNegativeIndexResetsAllFive)
{
    ProfileTable table{};
    bool busy = false;
    ResetProfiles(table, busy, -3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table[i], FactoryProfile(i)) << "profile " << i;
    EXPECT_FALSE(busy);
}

TEST(ResetProfiles, OneIndexRebuildsOnlyThatProfile)
{
    ProfileTable table{};
    bool busy = false;
    ResetProfiles(table, busy, 2);
    const ProfileRecord& p = table[2];
    EXPECT_EQ(p.ProfileName.text(), u"Default3");
    EXPECT_EQ(p.LightColor, (std::array<std::uint8_t, 3>{0, 9, 9}));
    EXPECT_EQ(p.Buttons[6].Template.FunctionId, 30);  // CPI cycle
    EXPECT_EQ(p.Buttons[6].Template.ButtonIndex, 6);
    EXPECT_EQ(p.Checksum.value(), ProfileChecksum(p));
    // The neighbouring entries are still all zero, so only index 2 was rebuilt.
    EXPECT_EQ(table[1], ProfileRecord{});
    EXPECT_EQ(table[3], ProfileRecord{});
}

TEST(ProfileBusyScope, RestoresThePreviousValueWhenNested)
{
    bool busy = false;
    {
        const ProfileBusyScope outer(busy);
        {
            // The inner scope finds busy already true and restores true on exit, not false.
            const ProfileBusyScope inner(busy);
            EXPECT_TRUE(busy);
        }
        EXPECT_TRUE(busy);
    }
    EXPECT_FALSE(busy);
}

TEST(ColourLevels, ScreenValuesAndBackAreNotInverseForEveryLevel)
{
    const int screen[] = {0, 28, 57, 85, 113, 142, 170, 198, 227, 255};
    // The table equals level * 255 / 9 rounded to the nearest integer: 4 gives 113.3, so 113, and
    // 8 gives 226.7, so 227.
    for (int level = 0; level <= 9; ++level)
        EXPECT_EQ(ColourLevelToScreen(level), screen[level]);
    // Going back lands one level lower for these three: 113 * 9 / 255 is about 3.99 and comes out
    // as 3, and 28 and 198 behave the same way.
    EXPECT_EQ(ScreenToColourLevel(ColourLevelToScreen(4)), 3);
    EXPECT_EQ(ScreenToColourLevel(ColourLevelToScreen(1)), 0);
    EXPECT_EQ(ScreenToColourLevel(ColourLevelToScreen(7)), 6);
    EXPECT_EQ(ScreenToColourLevel(255), 9);
}

TEST(CpiValueOfIndex, ShowsZeroForTheSixthSetting)
{
    EXPECT_EQ(CpiValueOfIndex(0), 800);
    EXPECT_EQ(CpiValueOfIndex(4), 10000);
    // Index 5 shows 0, and so does any index past it, such as 200.
    EXPECT_EQ(CpiValueOfIndex(5), 0);
    EXPECT_EQ(CpiValueOfIndex(200), 0);
}

} // namespace
} // namespace halcyrix
