#include "mousectl/commands.h"

#include "mousectl/confirmed_write.h"

#include "app/app_state.h"
#include "app/apply_profile.h"
#include "app/single_instance.h"
#include "device/device_link.h"
#include "device/kde_mouse_settings.h"
#include "hid/hid_controllers.h"
#include "profiles/profile_storage.h"

#include <QProcessEnvironment>

#include <ostream>

namespace halcyrix {

namespace {

// As long as the write may take when the program's own Apply is not there
// to resend: the same as `apply`.
constexpr int kConfirmSeconds = 15;

// No window to lock while the command writes.
class NoInterface final : public InterfaceLock {
public:
    void LockInterface(bool) override {}
};

std::string Numbered(int profile) { return "profile " + std::to_string(profile + 1); }

int TellOutcome(UseOutcome outcome, int profile, std::ostream& out, std::ostream& err)
{
    const std::string which = Numbered(profile);
    switch (outcome) {
    case UseOutcome::Applied:
        out << "the running halcyrix-mouse applied " << which << "\n";
        return kUseApplied;
    case UseOutcome::NotSaved:
        err << "halcyrix-mousectl: the running halcyrix-mouse wrote " << which
            << " to the mouse, but could not save its settings or profiles\n";
        return kUseFailed;
    case UseOutcome::NotWritten:
        err << "halcyrix-mousectl: the mouse did not take " << which
            << " from the running halcyrix-mouse; check that it is switched on\n";
        return kUseFailed;
    case UseOutcome::NoReceiver:
        err << "halcyrix-mousectl: the running halcyrix-mouse has no receiver plugged in; " << which
            << " was not applied\n";
        return kUseFailed;
    case UseOutcome::Busy:
        err << "halcyrix-mousectl: the running halcyrix-mouse is busy (a dialog is open or a profile is being "
               "written); "
            << which << " was not applied, try again\n";
        return kUseBusy;
    case UseOutcome::Unreadable:
        err << "halcyrix-mousectl: the running halcyrix-mouse cannot read the file of " << which
            << "; nothing was written\n";
        return kUseFailed;
    }
    return kUseFailed;
}

// Loads the settings and the five profiles as the program's start does,
// telling every profile file that was not simply loaded.
AppState LoadState(std::ostream& out)
{
    AppState state;
    state.Folders = ResolveDataFolders(ExecutableFolder());
    state.Settings = LoadConfiguration(state.Folders).Settings;
    state.CurrentDpi = ReadCurrentDpi(state.Folders);
    const auto folder = state.Folders.ProfileFolder();
    for (const ProfileFileOutcome& o :
         LoadProfiles(state.Profiles, folder, -1, state.Settings.CurrentProfile, state.CurrentDpi)) {
        if (o.State != StoredFileState::Loaded)
            out << DescribeStoredFile(ProfileFilePath(folder, o.Index), o, "factory " + Numbered(o.Index)) << "\n";
    }
    return state;
}

int ApplyItself(int profile, std::ostream& out, std::ostream& err)
{
    AppState state = LoadState(out);
    const auto file = ProfileFilePath(state.Folders.ProfileFolder(), profile);
    if (state.Profiles.Unread[static_cast<std::size_t>(profile)]) {
        err << "halcyrix-mousectl: " << file.string() << " cannot be read; nothing was written\n";
        return kUseFailed;
    }
    const auto controller = MakeSystemHidController();
    controller->AwaitPendingDevices(QDeadlineTimer::Forever);
    DeviceLink device(*controller, ReceiverIdentityOf(state.Settings), BatteryThresholdsOf(state.Settings),
                      AppliedProfileOf(state));
    device.Start();
    if (!device.Link().ReceiverPresent()) {
        err << "halcyrix-mousectl: " << WhyNoReceiver(*controller, device.Link(), state.Settings) << "; "
            << Numbered(profile) << " was not applied\n";
        return kUseFailed;
    }
    out << "halcyrix-mouse is not running: writing " << Numbered(profile) << " (" << file.string() << ")\n";
    state.Profiles.ActiveProfile = profile;
    NoInterface lock;
    const auto desktop = MakeDesktopMouseSettings(QProcessEnvironment::systemEnvironment());
    std::optional<ApplyOutcome> applied;  // once the write has ended
    const int written = WriteUntilConfirmed(
        device,
        [&](ProfileWriter::Done done) {
            ApplyProfile(state, device.Writer(), lock, *desktop, [&applied, done](const ApplyOutcome& outcome) {
                applied = outcome;
                done(outcome.Device);
            });
        },
        kConfirmSeconds, out, err);
    if (applied && !applied->SettingsSaved)
        err << "halcyrix-mousectl: could not save " << state.Folders.ConfigIni().string() << ", so "
            << Numbered(profile) << " is not kept as the current profile\n";
    if (applied && !applied->ProfilesSaved)
        err << "halcyrix-mousectl: could not save the profiles in " << state.Folders.ProfileFolder().string() << "\n";
    const bool saved = applied && applied->SettingsSaved && applied->ProfilesSaved;
    return written == 0 && saved ? kUseApplied : kUseFailed;
}

} // namespace

std::optional<int> ParseUseArguments(const std::vector<std::string_view>& arguments)
{
    if (arguments.size() != 1 || arguments[0].size() != 1 || arguments[0][0] < '1'
        || arguments[0][0] >= '1' + kProfileCount)
        return std::nullopt;
    return arguments[0][0] - '1';
}

int RunUse(int profile, std::ostream& out, std::ostream& err)
{
    SingleInstance instance(SingleInstance::DefaultFolder());
    if (!instance.CopyRunning())
        return ApplyItself(profile, out, err);
    const auto outcome = instance.RequestUse(profile);
    if (!outcome) {
        err << "halcyrix-mousectl: " << instance.Problem() << "\n";
        return kUseNoAnswer;
    }
    return TellOutcome(*outcome, profile, out, err);
}

} // namespace halcyrix
