/*
 * Checks the UTF-8 and UTF-16 converters in both directions. Text with CJK characters and a
 * four-byte character must survive a round trip, while a lone surrogate, an overlong form or a
 * cut-off sequence turns into U+FFFD.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

TEST(Utf8, RoundTripsChineseAndAstralText)
{
    const std::string text = "宏设定 \xF0\x9F\x96\xB1 mouse";
    EXPECT_EQ(ToUtf8(ToUtf16(text)), text);
    // Two CJK characters lie in the basic plane, so they take one UTF-16 unit each.
    EXPECT_EQ(ToUtf16("中文").size(), 2u);
}

TEST(Utf8, ReplacesBrokenInput)
{
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD") << "overlong encodings are rejected";
    EXPECT_EQ(ToUtf16("a\xE4\xB8"), u"a\uFFFD\uFFFD") << "truncated sequence";
}

} // namespace
} // namespace halcyrix
