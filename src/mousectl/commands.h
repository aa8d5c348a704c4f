#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace halcyrix {

// `init [DIR]`: the start-up file work on a data folder; prints what it did.
int RunInit(const std::optional<std::filesystem::path>& dataFolder, std::ostream& out, std::ostream& err);

// `show FILE`: prints a profile or macro library file; a file that is neither
// valid profile nor valid library is an error.
int RunShow(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

} // namespace halcyrix

namespace halcyrix {

class HidController;

// `list`: every HID device with identifiers and capabilities, the receivers
// marked, and whether each receiver can be opened.
int RunList(HidController& controller, std::ostream& out);

// The SECONDS of `apply`: a whole number 1..3600, nothing else.
std::optional<int> ParseApplySeconds(std::string_view text);
inline constexpr int kMaxApplySeconds = 3600;

// `apply FILE.pro`: writes a profile to the mouse with the resend rule and
// waits for the confirmation; 0 only when the mouse confirmed.
int RunApply(HidController& controller, const std::filesystem::path& file, int timeoutSeconds, std::ostream& out,
             std::ostream& err);

// `watch`: prints battery, charging and CPI-level reports as they come, until
// the receiver goes away or the program is interrupted.
int RunWatch(HidController& controller, std::ostream& out, std::ostream& err);

} // namespace halcyrix
