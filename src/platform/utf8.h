#pragma once

#include <string>
#include <string_view>

namespace halcyrix {

// Conversions for names stored as UTF-16; unpaired surrogates and invalid
// UTF-8 become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

} // namespace halcyrix
