#pragma once

#include "macros/macro_library.h"
#include "profiles/profile_record.h"

#include <string>

namespace halcyrix {

// Readable, English descriptions of stored data, for `halcyrix-mousectl show`.
std::string DescribeSlot(const ButtonSlot& slot);
std::string DescribeProfile(const ProfileRecord& record);
std::string DescribeMacroLibrary(const MacroLibraryImage& image);

} // namespace halcyrix
