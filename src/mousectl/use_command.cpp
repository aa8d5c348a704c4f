/*
 * Implements `use N`. When a program holds the runtime folder, the request goes to it through
 * UseRequest. Otherwise this command loads the data folder as the program's start does, opens the
 * receiver and writes the profile itself through ApplyAndConfirm. Either path runs the Qt event
 * loop until its callback stores an answer and calls exit, and both end in TellOutcome, which
 * prints the same words for both. kUseNoAnswer comes only from a running program that ended
 * without an answer.
 */
#include "mousectl/commands.h"

#include "mousectl/no_receiver.h"

#include "device/device_link.h"
#include "device/kde_mouse_settings.h"
#include "hid/hid_controllers.h"
#include "instance/single_instance.h"
#include "instance/use_request.h"
#include "platform/runtime_folder.h"
#include "state/app_state.h"
#include "state/confirmed_apply.h"
#include "profiles/profile_storage.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <ostream>

namespace halcyrix {

namespace {

// No window to lock while the command writes.
class NoInterface final : public InterfaceLock {
public:
    void LockInterface(bool) override {}
};

std::string Numbered(int profile) { return "profile " + std::to_string(profile + 1); }

constexpr const char* kRunning = "the running halcyrix-mouse";

// Why the mouse did not take a profile whose write began.
std::string WhyNotTaken(const UseAnswer& answer)
{
    // NotConfirmed and Unplugged have their own words; any other outcome falls back to the
    // SendResult reason, and a timeout adds the same advice about the mouse being on and in range.
    switch (answer.Outcome) {
    case UseOutcome::NotConfirmed:
        return "it did not confirm the profile within " + std::to_string(kUseConfirmSeconds)
            + " s; check that it is switched on and in range";
    case UseOutcome::Unplugged:
        return "the receiver was unplugged";
    default:
        break;
    }
    std::string why(DescribeSendResult(answer.Reason));
    if (answer.Reason == SendResult::Timeout)
        why += "; check that it is switched on and in range";
    return why;
}

// What happened, the same words whoever applied the profile (`running`:
// the running program, else this command); the exit status.
int TellOutcome(const UseAnswer& answer, int profile, bool running, std::ostream& out, std::ostream& err)
{
    const std::string which = Numbered(profile);
    const std::string factory =
        answer.FactoryProfile ? " (the factory profile: its file was missing or damaged)" : "";
    const std::string who = running ? std::string(kRunning) + " " : std::string();
    switch (answer.Outcome) {
    case UseOutcome::Applied:
        out << who << "applied " << which << factory << "\n";
        return kUseApplied;
    case UseOutcome::NotSaved:
        err << "halcyrix-mousectl: the mouse took " << which << factory
            << ", but the settings or profiles could not be saved, so it may not be the one in use after a restart\n";
        return kUseFailed;
    case UseOutcome::NotWritten:
    case UseOutcome::NotConfirmed:
    case UseOutcome::Unplugged:
        // `Saved` decides between a profile kept as current that the mouse did not take, and one
        // that was neither kept nor taken.
        err << "halcyrix-mousectl: " << which
            << (answer.Saved ? " is saved as the profile in use, but"
                             : " could not be saved as the profile in use, and")
            << " the mouse did not take it: " << WhyNotTaken(answer);
        // The note that the profile is sent again is given only for a NotConfirmed outcome from
        // the running program.
        if (running && answer.Outcome == UseOutcome::NotConfirmed)
            err << "; " << kRunning << " sends it again until it does";
        if (answer.FactoryProfile)
            err << "; it is the factory profile, as its file was missing or damaged";
        err << "\n";
        return kUseFailed;
    case UseOutcome::NoReceiver:
        err << "halcyrix-mousectl: " << kRunning << " has no receiver plugged in; " << which << " was not applied\n";
        return kUseFailed;
    case UseOutcome::Busy:
        err << "halcyrix-mousectl: " << kRunning
            << " is busy (a dialog is open or a profile is being written); " << which
            << " was not applied, try again\n";
        return kUseBusy;
    case UseOutcome::Unreadable:
        err << "halcyrix-mousectl: " << kRunning << " cannot read the file of " << which << "; nothing was written\n";
        return kUseFailed;
    }
    return kUseFailed;
}

// Loads the settings and the five profiles as the program's start does,
// telling every profile file that was not simply loaded; `factory`: whether
// profile `profile` had to be the factory profile.
AppState LoadState(int profile, bool& factory, std::ostream& out)
{
    AppState state;
    state.Folders = ResolveDataFolders(ExecutableFolder());
    // The configuration is loaded with the default access that init also uses, not with the
    // ConfigAccess::ReadOnly of `status`.
    state.Settings = LoadConfiguration(state.Folders).Settings;
    state.CurrentDpi = ReadCurrentDpi(state.Folders);
    const auto folder = state.Folders.ProfileFolder();
    for (const ProfileFileOutcome& o :
         LoadProfiles(state.Profiles, folder, -1, state.Settings.CurrentProfile, state.CurrentDpi)) {
        // Only files that were not simply loaded are printed; `factory` becomes true once the
        // chosen profile's file is among them, and it stays true.
        if (o.State == StoredFileState::Loaded)
            continue;
        out << DescribeStoredFile(ProfileFilePath(folder, o.Index), o, "factory " + Numbered(o.Index)) << "\n";
        factory = factory || o.Index == profile;
    }
    return state;
}

int ApplyItself(int profile, std::ostream& out, std::ostream& err)
{
    // Before the device: its end may still call back into the write.
    std::optional<UseAnswer> answer;
    bool written = false;
    bool factory = false;
    AppState state = LoadState(profile, factory, out);
    const auto file = ProfileFilePath(state.Folders.ProfileFolder(), profile);
    // An unreadable profile file stops the command before the receiver is opened, so nothing is
    // written to the mouse.
    if (state.Profiles.Unread[static_cast<std::size_t>(profile)]) {
        err << "halcyrix-mousectl: " << file.string() << " cannot be read; nothing was written\n";
        return kUseFailed;
    }
    const auto controller = MakeSystemHidController();
    // As with list, watch and apply, every device must be listed before Start looks for the
    // receiver.
    controller->AwaitPendingDevices(QDeadlineTimer::Forever);
    DeviceLink device(*controller, ReceiverIdentityOf(state.Settings), BatteryThresholdsOf(state.Settings),
                      AppliedProfileOf(state));
    device.Start();
    if (!device.Link().ReceiverPresent()) {
        err << "halcyrix-mousectl: " << WhyNoReceiver(*controller, device.Link(), state.Settings) << "; "
            << Numbered(profile) << " was not applied\n";
        return kUseFailed;
    }
    out << "halcyrix-mouse is not running: writing " << Numbered(profile) << " (" << file.string() << ")" << std::endl;
    // The chosen profile becomes the active one only after the receiver is found, in the state
    // that ApplyAndConfirm writes and saves.
    state.Profiles.ActiveProfile = profile;
    NoInterface lock;
    const auto desktop = MakeDesktopMouseSettings(QProcessEnvironment::systemEnvironment());
    QObject waiting;  // the write's callbacks end with it, before the lock goes
    const ApplyOutcome saved = ApplyAndConfirm(
        state, device, lock, *desktop, waiting, kUseConfirmSeconds * 1000,
        [&] {
            written = true;
            out << "sent buttons, mode and CPI levels; waiting for the confirmation" << std::endl;
        },
        [&](const UseAnswer& a) {
            answer = a;
            QCoreApplication::exit(0);
        });
    // ApplyAndConfirm returns the save results at once, while the mouse's confirmation comes later
    // through the last callback, so save failures are printed before the wait.
    if (!saved.SettingsSaved)
        err << "halcyrix-mousectl: could not save " << state.Folders.ConfigIni().string() << ", so "
            << Numbered(profile) << " is not kept as the current profile\n";
    if (!saved.ProfilesSaved)
        err << "halcyrix-mousectl: could not save the profiles in " << state.Folders.ProfileFolder().string() << "\n";
    if (!answer)
        QCoreApplication::exec();
    if (!answer) {  // a signal ended the wait
        err << "halcyrix-mousectl: interrupted while "
            << (written ? "waiting for the mouse to confirm " : "writing ") << Numbered(profile)
            << (saved.SettingsSaved ? "; it is saved as the profile in use, but the mouse "
                                    : "; it could not be saved as the profile in use, and the mouse ")
            << (written ? "has not confirmed it" : "did not take all of it") << "\n";
        return kUseFailed;
    }
    UseAnswer told = *answer;
    // The answer's FactoryProfile is replaced by what LoadState found for this profile, so the
    // output names a factory profile only when its file was missing or damaged.
    told.FactoryProfile = factory;
    if (told.Outcome == UseOutcome::Applied)
        out << "the mouse confirmed the profile\n";
    return TellOutcome(told, profile, false, out, err);
}

int AskTheRunningProgram(const SingleInstance& instance, int profile, std::ostream& out, std::ostream& err)
{
    UseRequest request(instance, profile);
    // An empty outer optional means no end yet, because a signal stopped the loop; an empty inner
    // one means the request ended without an answer, which gives kUseNoAnswer.
    std::optional<std::optional<UseAnswer>> ended;
    QObject::connect(&request, &UseRequest::Sent, [&] {
        out << "asked " << kRunning << ", " << instance.Holder() << ", to apply " << Numbered(profile)
            << "; waiting for it" << std::endl;
    });
    request.Start([&ended](std::optional<UseAnswer> answer) {
        ended = answer;
        QCoreApplication::exit(0);
    });
    if (!ended)
        QCoreApplication::exec();
    if (!ended) {  // a signal ended the wait
        // Taken: the program already has the request, so it keeps applying the profile after this
        // command stops.
        if (request.CurrentStage() == UseRequest::Stage::Taken)
            err << "halcyrix-mousectl: interrupted while " << kRunning << " applies " << Numbered(profile)
                << "; it goes on, without telling this command how it ends\n";
        else
            err << "halcyrix-mousectl: interrupted before " << kRunning << " took the request to apply "
                << Numbered(profile) << "\n";
        return kUseFailed;
    }
    if (!*ended) {
        err << "halcyrix-mousectl: " << request.Problem() << "\n";
        return kUseNoAnswer;
    }
    return TellOutcome(**ended, profile, true, out, err);
}

} // namespace

// Accepts exactly one digit from '1' up to kProfileCount and returns it counted from zero: "3"
// gives 2, while "10", "0" or two numbers give nullopt.
std::optional<int> ParseUseArguments(const std::vector<std::string_view>& arguments)
{
    if (arguments.size() != 1 || arguments[0].size() != 1 || arguments[0][0] < '1'
        || arguments[0][0] >= '1' + kProfileCount)
        return std::nullopt;
    return arguments[0][0] - '1';
}

int RunUse(int profile, std::ostream& out, std::ostream& err)
{
    SingleInstance instance(DefaultRuntimeFolder());
    // No program holds the runtime folder, so this command writes the profile itself.
    if (!instance.CopyRunning())
        return ApplyItself(profile, out, err);
    return AskTheRunningProgram(instance, profile, out, err);
}

} // namespace halcyrix
