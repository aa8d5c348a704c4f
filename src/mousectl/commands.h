#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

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

// The arguments after `use`: exactly one profile number, "1" to "5"; the
// profile (0 to 4), or nullopt.
std::optional<int> ParseUseArguments(const std::vector<std::string_view>& arguments);

// Exit statuses of `use`.
inline constexpr int kUseApplied = 0;
// No receiver, the mouse did not take it, a file unread or unsaved, or interrupted.
inline constexpr int kUseFailed = 1;
inline constexpr int kUseUsage = 2;     // no profile number 1 to 5
inline constexpr int kUseNoAnswer = 3;  // the running program did not take the request or tell its outcome
inline constexpr int kUseBusy = 4;      // the running program is busy (a dialog, a write): try again

// `use N`: asks the running halcyrix-mouse to apply profile `profile`, or,
// when none runs, applies the user's saved profile itself as the program's
// Apply does (it becomes the current one); either way it waits for the
// mouse's confirmation, and a signal ends the wait at once.
int RunUse(int profile, std::ostream& out, std::ostream& err);

// The options after `status`: --json and --follow, each at most once, in
// any order; nullopt for anything else.
struct StatusOptions {
    bool Json = false;
    bool Follow = false;
};
std::optional<StatusOptions> ParseStatusArguments(const std::vector<std::string_view>& arguments);

// Exit statuses of `status`.
inline constexpr int kStatusShown = 0;      // the state, with the receiver connected (or a follow ended by a signal)
inline constexpr int kStatusNoReceiver = 1;  // the state, without a receiver; or interrupted
inline constexpr int kStatusUsage = 2;
// The running program did not answer, does not know the request, or sent
// an answer this command cannot read.
inline constexpr int kStatusNoAnswer = 3;
// How long a status without the program waits for the mouse's first report.
inline constexpr int kStatusReportWaitMs = 3000;

// `status`: the mouse's state from the running program, or, when none runs,
// from the receiver itself; printed once as a line or a JSON object.
int RunStatus(const StatusOptions& options, std::ostream& out, std::ostream& err);
// `status --follow`: the running program's state and each change of it,
// never opening the receiver: without the program, a not-running state,
// and the program's again once it runs. Ends on a signal.
int FollowStatus(bool json, std::ostream& out, std::ostream& err);

// `watch`: prints battery, charging and CPI-level reports as they come, until
// the receiver goes away or the program is interrupted.
int RunWatch(HidController& controller, std::ostream& out, std::ostream& err);

} // namespace halcyrix
