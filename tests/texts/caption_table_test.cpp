/*
 * Checks the caption tables: lookups out of range give empty text, known entries match exactly,
 * each table names its own language at entry 77, and no entry in range is empty. ChooseCaptions
 * must prefer a stored choice to the user's language.
 */
#include "texts/caption_table.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

TEST(CaptionText, IsEmptyOutsideTheTable)
{
    const auto& english = CaptionTableOf(CaptionLanguage::English);
    EXPECT_EQ(CaptionText(english, -1), "");
    // An index below zero and one past the end both give empty text rather than failing.
    EXPECT_EQ(CaptionText(english, 140), "");
    EXPECT_EQ(CaptionText(english, 13), "Click");
    // Entries 3 and 13 differ only by the leading space, which the exact comparison keeps.
    EXPECT_EQ(CaptionText(english, 3), " Click");
    EXPECT_EQ(CaptionText(english, 99), "At least one key must be \"click.\"");
}

TEST(CaptionTable, EachTableNamesItsOwnLanguageAtSeventySeven)
{
    EXPECT_EQ(CaptionText(CaptionTableOf(CaptionLanguage::English), 77), "English");
    EXPECT_EQ(CaptionText(CaptionTableOf(CaptionLanguage::SimplifiedChinese), 77), "中文(简体)");
    EXPECT_EQ(CaptionText(CaptionTableOf(CaptionLanguage::TraditionalChinese), 77), "中文(繁體)");
}

TEST(CaptionTable, NoEntryIsEmpty)
{
    for (auto language : {CaptionLanguage::English, CaptionLanguage::SimplifiedChinese,
                          CaptionLanguage::TraditionalChinese})
        for (int i = 0; i < kCaptionCount; ++i)
            EXPECT_FALSE(CaptionText(CaptionTableOf(language), i).empty()) << i;
}

TEST(ChooseCaptions, StoredChoiceWinsOtherwiseTheUsersLanguage)
{
    struct Case {
        int language;
        int userLanguage;
        CaptionLanguage expected;
    };
    // A stored 0, 1 or 2 picks its table whatever the user's language, and -1 defers to the user's
    // language. A stored 3 is handled like -1: with 0x0804 it gives SimplifiedChinese either way.
    const Case cases[] = {
        {0, 0x0804, CaptionLanguage::English},
        {1, 0x0409, CaptionLanguage::SimplifiedChinese},
        {2, 0x0409, CaptionLanguage::TraditionalChinese},
        {-1, 0x0C04, CaptionLanguage::TraditionalChinese},
        {-1, 0x0404, CaptionLanguage::TraditionalChinese},
        {-1, 0x0804, CaptionLanguage::SimplifiedChinese},
        {-1, 0x0409, CaptionLanguage::English},
        {3, 0x0804, CaptionLanguage::SimplifiedChinese},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseCaptions(c.language, c.userLanguage), c.expected) << c.language << "/" << c.userLanguage;
}

} // namespace
} // namespace halcyrix
