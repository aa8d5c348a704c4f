#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halcyrix {

constexpr bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Control characters: C0, DEL, C1 and the line and paragraph separators,
// none of which a one-line name can show.
constexpr bool IsControlCharacter(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

// The text without halves of characters: every surrogate that is not one
// of a pair is dropped.
std::u16string WithoutLoneSurrogates(std::u16string_view text);

// A name as it can be stored and shown: no control characters and no
// halves of characters.
std::u16string PrintableName(std::u16string_view text);

// The text made safe to print on one terminal line: control characters and
// backslashes escaped (\n, \t, \r, \\, \xHH, \u{HHHH}), halves of characters
// as U+FFFD; UTF-8.
std::string EscapedForTerminal(std::u16string_view text);

} // namespace halcyrix
