#pragma once

#include "device/device_command.h"
#include "device/send_result.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace halcyrix {

class HidDevice;
class ReceiverLink;

struct CommandTimings {
    int AckTimeoutMs = 3000;
    int SettleMs = 100;
};

// Sends six-byte commands to the mouse through output report 5 and hears the
// echo of the command code in input report 5; dispatches the mouse's
// unsolicited reports.
//
// Nothing here blocks or runs a nested event loop: Send writes the report and
// returns, and the command's completion is called once the mouse has
// acknowledged it (and, for mode, stream-end and direct-button commands, the
// settle time has passed), or as soon as the command has failed. Whatever the
// program does meanwhile cannot keep a command from ending. One command is
// outstanding at a time; a command sent while another is outstanding fails
// with Busy and leaves the outstanding one alone.
class CommandChannel : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(SendResult)>;

    CommandChannel(ReceiverLink& link, CommandTimings timings = {}, QObject* parent = nullptr);

    // Sends `command`; `done` is called exactly once, before Send returns
    // when the command fails at once (no receiver, busy, write error).
    void Send(const DeviceCommand& command, Completion done);

    // Ends the outstanding command with Quitting and refuses every later one;
    // called by the owner when the program is ending. The channel does not
    // stop by itself when an event loop returns: a caller may run the
    // application's loop to wait for a command and then send the next one.
    void Stop();

    bool Outstanding() const { return outstanding_.has_value(); }
    const DeviceCommand& LastCommand() const { return lastCommand_; }
    bool AckPending() const { return ackPending_; }

    // The 5 data bytes of an input report from the receiver.
    void HandleInputReport(std::span<const std::uint8_t, kInputReportDataSize> data);

signals:
    void ConfigurationConfirmed();              // "b"
    void BatteryReported(std::uint8_t value);   // "u"
    void CpiLevelReported(std::uint8_t level);  // "v"

private:
    enum class Phase { Acknowledgement, Settle };
    struct Command {
        Completion done;
        Phase phase = Phase::Acknowledgement;
    };

    void HidCtrlDeviceData(HidDevice* device, quint8 reportId, const QByteArray& data);
    void Acknowledged();
    void TimerDevAckTimer();
    void Finish(SendResult result);

    ReceiverLink& link_;
    CommandTimings timings_;
    DeviceCommand lastCommand_{};
    bool ackPending_ = false;
    bool stopped_ = false;
    std::optional<Command> outstanding_;
    QTimer timerDevAck_;
};

} // namespace halcyrix
