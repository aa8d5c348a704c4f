#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>

namespace halcyrix {

struct AppState;
class CommandChannel;
class DesktopMouseSettings;
class ReceiverLink;

// Disables the main window (and the tray) while a profile is written.
class InterfaceLock {
public:
    virtual ~InterfaceLock() = default;
    virtual void LockInterface(bool enable) = 0;
};

// For writes without a window to lock (the command-line companion).
class NoInterfaceLock final : public InterfaceLock {
public:
    void LockInterface(bool) override {}
};

// Writes the applied profile to the mouse: the thirteen buttons, then the
// mode and the six CPI levels. Until the mouse confirms the configuration the
// mode and levels are written again every two seconds, at 500 Hz; after the
// confirmation one mode command carries the profile's own report rate.
class ProfileWriter : public QObject {
    Q_OBJECT

public:
    static constexpr int kResendIntervalMs = 2000;

    ProfileWriter(AppState& state, CommandChannel& channel, ReceiverLink& link, InterfaceLock& lock,
                  DesktopMouseSettings& desktop, QObject* parent = nullptr);

    // Makes the active profile current, saves settings and profiles, applies
    // the desktop settings and writes the profile to the mouse.
    void WriteProfileToDevice();
    // The device part of a write: the buttons, then the first pass of mode
    // and levels (which arms the resend timer). True when all was acknowledged.
    bool SendProfile();
    bool WriteButtonSlot(int button);
    bool WriteModeAndLevels(bool final);

    bool ResendPending() const { return resendPending_; }
    QTimer& ResendTimer() { return timerDeviceResend_; }
    // The resend timer's handler: repeats the first pass while unconfirmed,
    // sends the final mode once confirmed.
    void TimerDeviceResendTimer();

signals:
    // The mouse switched the applied profile's CPI level while it is shown.
    void CpiLevelChanged();
    // A pass of mode (and, unless final, levels) commands ended.
    void PassFinished(bool final, bool ok);

private:
    void ConfigurationConfirmed();
    void CpiLevelReported(std::uint8_t level);
    void ReceiverChanged();

    AppState& state_;
    CommandChannel& channel_;
    InterfaceLock& lock_;
    DesktopMouseSettings& desktop_;
    QTimer timerDeviceResend_;
    bool resendPending_ = false;
    bool passRunning_ = false;   // a timer-driven pass is on the stack
    bool writeRequested_ = false;  // a write asked for during that pass
};

} // namespace halcyrix
