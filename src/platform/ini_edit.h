#pragma once

#include <string>
#include <string_view>

namespace halcyrix {

// The text of an INI file with one key set, every other byte as it was: the
// first line of `key` in the first section named `section` (both compared
// without regard to case or surrounding blanks) gets `value`; a missing key
// is added after the section's last non-blank line, a missing section at the
// end of the text. New lines take the text's own line ending.
std::string SetIniKey(std::string_view text, std::string_view section, std::string_view key, std::string_view value);

} // namespace halcyrix
