/*
 * Cleans UTF-16 names for storage and escapes them for terminal output, using the surrogate and
 * control-character tests declared in the header.
 */
#include "platform/name_text.h"

#include "platform/utf8.h"

#include <cstdio>

namespace halcyrix {

std::u16string WithoutLoneSurrogates(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // Only a high surrogate directly followed by a low one is kept, as a pair; the index then
        // skips the low half.
        if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out.push_back(u);
            out.push_back(text[++i]);
        } else if (!IsHighSurrogate(u) && !IsLowSurrogate(u)) {
            out.push_back(u);
        }
    }
    return out;
}

std::u16string PrintableName(std::u16string_view text)
{
    std::u16string out = WithoutLoneSurrogates(text);
    std::erase_if(out, IsControlCharacter);
    return out;
}

std::string EscapedForTerminal(std::u16string_view text)
{
    std::u16string plain;
    std::string out;
    // Plain runs are gathered and converted to UTF-8 in one piece, so surrogate pairs are
    // converted together.
    const auto flush = [&] {
        out += ToUtf8(plain);
        plain.clear();
    };
    for (const char16_t u : text) {
        if (!IsControlCharacter(u) && u != u'\\') {
            plain.push_back(u);
            continue;
        }
        flush();
        char escape[12];
        switch (u) {
        case u'\n': out += "\\n"; break;
        case u'\t': out += "\\t"; break;
        case u'\r': out += "\\r"; break;
        case u'\\': out += "\\\\"; break;
        default:
            std::snprintf(escape, sizeof escape, u < 0x80 ? "\\x%02X" : "\\u{%04X}", static_cast<unsigned>(u));
            out += escape;
        }
    }
    flush();
    return out;
}

} // namespace halcyrix
