#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

namespace halcyrix {

// `init [DIR]`: the start-up file work on a data folder; prints what it did.
int RunInit(const std::optional<std::filesystem::path>& dataFolder, std::ostream& out, std::ostream& err);

// `show FILE`: prints a profile or macro library file; a file that is neither
// valid profile nor valid library is an error.
int RunShow(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

} // namespace halcyrix
