#include "device/profile_writer.h"

#include "app/app_state.h"
#include "device/command_channel.h"
#include "device/desktop_mouse_settings.h"
#include "device/profile_commands.h"
#include "device/receiver_link.h"
#include "profiles/profile_storage.h"

namespace halcyrix {

ProfileWriter::ProfileWriter(AppState& state, CommandChannel& channel, ReceiverLink& link, InterfaceLock& lock,
                             DesktopMouseSettings& desktop, QObject* parent)
    : QObject(parent), state_(state), channel_(channel), lock_(lock), desktop_(desktop)
{
    timerDeviceResend_.setSingleShot(true);
    timerDeviceResend_.setInterval(kResendIntervalMs);
    connect(&timerDeviceResend_, &QTimer::timeout, this, &ProfileWriter::TimerDeviceResendTimer);
    connect(&channel_, &CommandChannel::ConfigurationConfirmed, this, &ProfileWriter::ConfigurationConfirmed);
    connect(&channel_, &CommandChannel::CpiLevelReported, this, &ProfileWriter::CpiLevelReported);
    connect(&link, &ReceiverLink::Attached, this, &ProfileWriter::ReceiverChanged);
    connect(&link, &ReceiverLink::Detached, this, &ProfileWriter::ReceiverChanged);
}

void ProfileWriter::WriteProfileToDevice()
{
    // A timer-driven pass can only be running below us on this thread's stack
    // (we were reached from inside one of its waits), so waiting for it here
    // would never end. Run the write once the pass has returned instead.
    if (passRunning_) {
        writeRequested_ = true;
        return;
    }
    timerDeviceResend_.stop();
    const ProfileBusyScope busy(state_.Profiles.ProfileBusy);
    lock_.LockInterface(false);

    state_.Settings.CurrentProfile = state_.Profiles.ActiveProfile;
    SaveProfileSettings(state_.Folders, state_.Settings);
    ApplyWindowsMouseSettings(desktop_, state_.CurrentRecord());
    SaveProfiles(state_.Profiles, state_.Folders.ProfileFolder(), -1);

    SendProfile();
    lock_.LockInterface(true);
}

bool ProfileWriter::SendProfile()
{
    for (int j = 0; j < kButtonCount; ++j) {
        if (!WriteButtonSlot(j))
            return false;
    }
    return WriteModeAndLevels(false);
}

bool ProfileWriter::WriteButtonSlot(int button)
{
    const AssignmentTemplate& slot = state_.CurrentRecord().Buttons.at(static_cast<std::size_t>(button)).Template;
    for (const DeviceCommand& command : ButtonCommands(slot, button)) {
        if (!channel_.SendDeviceCommand(command))
            return false;
    }
    return true;
}

bool ProfileWriter::WriteModeAndLevels(bool final)
{
    timerDeviceResend_.stop();
    // Raised before sending: the mouse may confirm while the last level
    // command is still being acknowledged, and that confirmation must count.
    resendPending_ = !final;
    const ProfileRecord& p = state_.CurrentRecord();
    bool ok = channel_.SendDeviceCommand(ModeCommand(p, final));
    if (!final) {
        const bool indicator = state_.Settings.DpiIndicator > 0;
        for (const int level : CpiLevelOrder(p)) {
            if (!ok)
                break;
            ok = channel_.SendDeviceCommand(CpiLevelCommand(p, level, indicator));
        }
        if (ok)
            timerDeviceResend_.start();
    }
    emit PassFinished(final, ok);
    return ok;
}

void ProfileWriter::TimerDeviceResendTimer()
{
    passRunning_ = true;
    if (!state_.Terminating)
        WriteModeAndLevels(!resendPending_);
    passRunning_ = false;
    if (std::exchange(writeRequested_, false))
        WriteProfileToDevice();
}

void ProfileWriter::ConfigurationConfirmed() { resendPending_ = false; }

void ProfileWriter::CpiLevelReported(std::uint8_t level)
{
    ProfileRecord& current = state_.CurrentRecord();
    if (!state_.Profiles.ProfileBusy && level < kCpiLevelCount && level != state_.CurrentDpi) {
        state_.CurrentDpi = level;
        WriteCurrentDpi(state_.Folders, level);
        if (current.CurrentCpiLevel != level) {
            current.CurrentCpiLevel = level;
            if (state_.Settings.CurrentProfile == state_.Profiles.ActiveProfile)
                emit CpiLevelChanged();
        }
    }
    if (level == current.CurrentCpiLevel)
        resendPending_ = false;
}

void ProfileWriter::ReceiverChanged()
{
    resendPending_ = false;
    timerDeviceResend_.stop();
}

} // namespace halcyrix
