#pragma once

#include <QString>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace halcyrix {

// The exit statuses of halcyrix-mouse (its --help and manual page list them).
enum ExitStatus : int {
    kExitOk = 0,
    kExitStartFailed = 1,       // no usable skin, or an error stopped the start
    kExitInstanceUnusable = 2,  // the runtime folder, the lock or the socket cannot be used
    kExitNoAnswer = 3,          // a running copy did not take the request, or could not be ended
    kExitNoDesktop = 4,         // no desktop session: no display to show the window on
};

// How a start that does not go on ends.
struct StartupExit {
    int Status = kExitOk;
    // What failed and why, for standard error; empty when the start ended as
    // it was asked to (a request handed to the running copy).
    std::string Reason;
    // The message box's text where it should differ from the reason.
    QString BoxText;

    bool Failed() const { return !Reason.empty(); }
};

// A plain message box for a failure; empty where nobody would see one.
using FailureBox = std::function<void(const QString& text)>;

// Writes "halcyrix-mouse: <reason>" to `err` and shows the box (when given)
// for a failure; returns the exit status either way.
int ReportStartupExit(const StartupExit& exit, std::FILE* err, const FailureBox& box);

// The desktop's message box while an application object runs on a real
// display; empty on the offscreen and minimal platforms of tests and
// scripts, where a modal box would wait for nobody.
FailureBox DesktopFailureBox();

// The failure of a start with no desktop session to show on, where Qt
// would abort: `platform` is QT_QPA_PLATFORM (empty: Qt chooses X11 or
// Wayland), the flags say whether DISPLAY and WAYLAND_DISPLAY (or
// WAYLAND_SOCKET) are set. Nothing for a platform that needs no display
// (offscreen, minimal) or one whose display is there.
std::optional<StartupExit> NoDesktopSession(std::string_view platform, bool x11Display, bool waylandDisplay);

// The failure of a skin folder whose frame skin cannot be drawn: "No Skin
// Files!!" in the box, what is missing on standard error.
StartupExit NoSkinFailure(const QString& skinFolder);

// The failure of an exception that escaped the step `step` ("building the
// window"); `what` is its text.
StartupExit UnexpectedFailure(const std::string& step, const std::string& what);

// Runs the program's start and run, `run`, which keeps `step` naming the
// part under way; an exception escaping it is handed to `report` as an
// unexpected failure naming that part, and its result is the exit status.
int RunGuarded(const std::function<int(std::string& step)>& run,
               const std::function<int(const StartupExit&)>& report);

} // namespace halcyrix
