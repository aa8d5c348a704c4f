/*
 * Implements `status`. With --follow the work goes to FollowStatus. Otherwise the command asks the
 * running program when one holds the runtime folder, or else opens the receiver itself. Both
 * one-shot paths run the Qt event loop until a callback calls QCoreApplication::exit, then print
 * one line or JSON object and map the outcome to kStatusShown, kStatusNoReceiver or
 * kStatusNoAnswer. The receiver path loads the configuration with ConfigAccess::ReadOnly and only
 * reads the profile file.
 */
#include "mousectl/commands.h"

#include "mousectl/no_receiver.h"
#include "mousectl/status_text.h"

#include "state/app_state.h"
#include "state/status_feed.h"
#include "device/device_link.h"
#include "hid/hid_controllers.h"
#include "instance/single_instance.h"
#include "instance/status_request.h"
#include "platform/file_io.h"
#include "platform/runtime_folder.h"
#include "profiles/profile_storage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <ostream>

namespace halcyrix {

namespace {

void Print(const std::optional<MouseStatus>& status, StatusSource source, bool json, std::ostream& out)
{
    // std::endl flushes each line, so a reader on a pipe gets it as soon as it is printed.
    out << (json ? StatusJson(status, source) : StatusLine(status, source)) << std::endl;
}

// The settings and the profile in use as the program would read them,
// without writing anything.
AppState ReadOnlyStatusState()
{
    AppState state;
    state.Folders = ResolveDataFolders(ExecutableFolder());
    state.Settings = LoadConfiguration(state.Folders, ConfigAccess::ReadOnly).Settings;
    state.Profiles.ActiveProfile = state.Settings.CurrentProfile;
    const auto file = ProfileFilePath(state.Folders.ProfileFolder(), state.Settings.CurrentProfile);
    const auto bytes = ReadFileLimited(file, kProfileRecordSize + 1);
    if (const auto record = bytes ? ParseProfileImage(*bytes) : std::nullopt)
        state.CurrentRecord() = *record;
    else
        state.CurrentRecord().CurrentCpiLevel = kCpiLevelCount;  // unknown: no level to name
    return state;
}

// No program runs: the command opens the receiver itself, waits a moment
// for the mouse to report its battery and lets the receiver go.
int ReadTheReceiver(bool json, std::ostream& out, std::ostream& err)
{
    AppState state = ReadOnlyStatusState();
    const auto controller = MakeSystemHidController();
    // Virtual receivers say who they are over their sockets at once.
    controller->AwaitPendingDevices(QDeadlineTimer(kStatusReportWaitMs));
    DeviceLink device(*controller, ReceiverIdentityOf(state.Settings), BatteryThresholdsOf(state.Settings),
                      AppliedProfileOf(state));
    // Levels at or above kCpiLevelCount are ignored, so an out-of-range report leaves the
    // profile's level, or the unknown marker, in place.
    device.SetCpiLevelTaker([&state](std::uint8_t level) {
        if (level < kCpiLevelCount) {
            state.CurrentDpi = level;
            state.CurrentRecord().CurrentCpiLevel = level;
        }
    });
    bool done = false;
    // exit() does nothing while no event loop runs, so `done` records a finish that came before
    // exec and skips the wait.
    const auto finish = [&done] {
        done = true;
        QCoreApplication::exit(0);
    };
    QObject::connect(&device.Battery(), &BatteryIndicator::Changed, [&] {
        // A Changed signal that leaves the battery still unknown and not charging keeps waiting;
        // the single-shot timer bounds the wait at kStatusReportWaitMs.
        if (device.Battery().BatteryValue() >= 0 || device.Battery().Charging())
            finish();
    });
    QObject::connect(&device.Link(), &ReceiverLink::Detached, finish);
    QTimer::singleShot(kStatusReportWaitMs, finish);
    device.Start();
    // Without a receiver the reason goes to standard error, and a status is still printed on
    // standard output.
    if (!device.Link().ReceiverPresent()) {
        err << "halcyrix-mousectl: " << WhyNoReceiver(*controller, device.Link(), state.Settings) << "\n";
        Print(MouseStatusOf(state, device), StatusSource::Receiver, json, out);
        return kStatusNoReceiver;
    }
    if (!done)
        QCoreApplication::exec();
    const MouseStatus status = MouseStatusOf(state, device);
    device.Stop();
    Print(status, StatusSource::Receiver, json, out);
    // The exit status follows the Connected flag, not whether a battery report arrived in time.
    return status.Connected ? kStatusShown : kStatusNoReceiver;
}

int AskTheRunningProgram(const SingleInstance& instance, bool json, std::ostream& out, std::ostream& err)
{
    // false asks for one answer, whereas StatusFollower passes true to keep getting the pushed
    // changes.
    StatusRequest request(instance, false);
    std::optional<StatusRequest::End> ended;
    std::optional<MouseStatus> status;
    request.Start([&status](const MouseStatus& s) { status = s; },
                  [&ended](StatusRequest::End end) {
                      ended = end;
                      QCoreApplication::exit(0);
                  });
    if (!ended)
        QCoreApplication::exec();
    // Still no end after exec means a signal stopped the loop, which is reported with
    // kStatusNoReceiver.
    if (!ended) {
        err << "halcyrix-mousectl: interrupted before the running program answered\n";
        return kStatusNoReceiver;
    }
    if (*ended == StatusRequest::End::NotRunning)  // it ended meanwhile
        return ReadTheReceiver(json, out, err);
    // Any other end, or an Answered end without a status, gives kStatusNoAnswer with the request's
    // own explanation.
    if (*ended != StatusRequest::End::Answered || !status) {
        err << "halcyrix-mousectl: " << request.Problem() << "\n";
        return kStatusNoAnswer;
    }
    Print(status, StatusSource::RunningProgram, json, out);
    return status->Connected ? kStatusShown : kStatusNoReceiver;
}

} // namespace

// Each option may appear at most once, and nothing else is accepted: `--follow --json` sets both,
// while `--json --json` or `-j` gives nullopt; an unknown argument binds the reference to Follow
// but returns before writing it.
std::optional<StatusOptions> ParseStatusArguments(const std::vector<std::string_view>& arguments)
{
    StatusOptions options;
    for (const std::string_view argument : arguments) {
        bool& option = argument == "--json" ? options.Json : options.Follow;
        if ((argument != "--json" && argument != "--follow") || option)
            return std::nullopt;
        option = true;
    }
    return options;
}

int RunStatus(const StatusOptions& options, std::ostream& out, std::ostream& err)
{
    if (options.Follow)
        return FollowStatus(options.Json, out, err);
    SingleInstance instance(DefaultRuntimeFolder());
    if (!instance.CopyRunning())
        return ReadTheReceiver(options.Json, out, err);
    return AskTheRunningProgram(instance, options.Json, out, err);
}

} // namespace halcyrix
