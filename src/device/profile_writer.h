#pragma once

#include "device/device_command.h"
#include "device/send_result.h"
#include "profiles/profile_record.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

namespace halcyrix {

class CommandChannel;
class ReceiverLink;

// What a write sends: the applied profile and whether each CPI level shows
// its own colour (the "DPI Indicator" setting).
struct ProfileToWrite {
    ProfileRecord Record{};
    bool CpiIndicator = false;
};

// Where the writer reads the applied profile; read again for every pass, so a
// resend carries what the profile holds at that moment.
using ProfileSource = std::function<ProfileToWrite()>;

// Writes the applied profile to the mouse: the thirteen buttons, then the
// mode and the six CPI levels. Until the mouse confirms the configuration the
// mode and levels are written again every two seconds, at 500 Hz; after the
// confirmation one mode command carries the profile's own report rate.
//
// Writes and timer-driven passes never overlap: a write asked for while one
// of them runs waits its turn and starts when it ends.
class ProfileWriter : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(SendResult)>;
    static constexpr int kResendIntervalMs = 2000;

    ProfileWriter(CommandChannel& channel, ReceiverLink& link, ProfileSource source, QObject* parent = nullptr);

    // The buttons, then the first pass of mode and levels (which arms the
    // resend timer). `done` gets Acknowledged or why the write stopped.
    void Write(Done done = {});
    // One pass of mode and, unless `final`, the six levels, the current last;
    // Busy while a write or another pass runs.
    void WriteModeAndLevels(bool final, Done done = {});

    bool Running() const { return running_; }
    bool ResendPending() const { return resendPending_; }
    QTimer& ResendTimer() { return timerDeviceResend_; }
    // The resend timer's handler: repeats the first pass while unconfirmed,
    // sends the final mode once confirmed.
    void TimerDeviceResendTimer();

    // A "v" report, after the application has taken the level: the mouse
    // running the applied profile's current level confirms the write.
    void CpiLevelReported(std::uint8_t level);

signals:
    // A pass of mode (and, unless final, levels) commands ended.
    void PassFinished(bool final, halcyrix::SendResult result);
    // A write (buttons and first pass) ended.
    void WriteFinished(halcyrix::SendResult result);

private:
    void StartWrite();
    void RunPass(bool final, Done done);
    void SendInOrder(std::vector<DeviceCommand> commands, std::size_t next, Done done);
    void Idle();
    void ReceiverChanged();

    CommandChannel& channel_;
    ProfileSource source_;
    QTimer timerDeviceResend_;
    bool resendPending_ = false;
    bool running_ = false;      // a write or a timer-driven pass is under way
    std::vector<Done> waiting_;  // callers of writes asked for meanwhile
};

} // namespace halcyrix
