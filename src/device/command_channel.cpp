/*
 * Send turns a command away when the channel is stopped, busy or has no receiver. Otherwise it
 * writes the report, stores the completion and starts the acknowledgement timer. Receiver input
 * reports are filtered and passed to HandleInputReport, which emits a signal for each known kind
 * and treats a report of the last command's kind as its acknowledgement. Acknowledged then either
 * finishes the command or starts a settle wait on the same timer. Finish is the single place that
 * stops the timer, clears the outstanding command and calls its completion; Stop and a detach also
 * go through it.
 */
#include "device/command_channel.h"

#include "device/receiver_link.h"

#include <array>

namespace halcyrix {

namespace {

// The routine builds every output report in a buffer of this size and sends
// the device's output report length of it.
constexpr std::size_t kOutputBufferSize = 128;

} // namespace

CommandChannel::CommandChannel(ReceiverLink& link, CommandTimings timings, QObject* parent)
    : QObject(parent), link_(link), timings_(timings)
{
    timerDevAck_.setSingleShot(true);
    timerDevAck_.setTimerType(Qt::PreciseTimer);  // the settle time is short
    connect(&timerDevAck_, &QTimer::timeout, this, &CommandChannel::TimerDevAckTimer);
    connect(&link_.Controller(), &HidController::InputReport, this, &CommandChannel::HidCtrlDeviceData);
    // A detach ends any outstanding command with Unplugged; with none outstanding, Finish does
    // nothing.
    connect(&link_, &ReceiverLink::Detached, this, [this] { Finish(SendResult::Unplugged); });
}

void CommandChannel::Send(const DeviceCommand& command, Completion done)
{
    // In these three early returns the completion runs before Send returns and the outstanding
    // command is left untouched.
    if (stopped_)
        return done(SendResult::Quitting);
    if (outstanding_)
        return done(SendResult::Busy);
    if (!link_.ReceiverPresent())
        return done(SendResult::NoReceiver);
    // The command is kept before the write so that incoming echoes can be matched against its
    // first byte.
    lastCommand_ = command;

    // The buffer starts zeroed: the report id goes in byte 0 and the command follows it. For an
    // output report length of 9, the report is the id, six command bytes and two zero bytes.
    std::array<std::uint8_t, kOutputBufferSize> report{};
    report[0] = kCommandReportId;
    std::copy(command.begin(), command.end(), report.begin() + 1);
    HidDevice* device = link_.Receiver();
    const std::size_t length = std::min(device->Capabilities().OutputReportLength, report.size());

    // The command is made outstanding before the write, so that a failed write still has a command
    // for Finish to end.
    outstanding_ = Command{std::move(done)};
    timerDevAck_.start(timings_.AckTimeoutMs);
    ackPending_ = true;
    const auto written = device->WriteOutputReport(std::span(report).first(length));
    // A write error or a short write ends the command at once, inside Send.
    if (!written)
        Finish(SendResult::WriteFailed);
    else if (*written != length)
        Finish(SendResult::ShortWrite);
}

void CommandChannel::Stop()
{
    stopped_ = true;
    // Finish does nothing when no command is outstanding; stopped_ makes every later Send fail
    // with Quitting.
    Finish(SendResult::Quitting);
}

void CommandChannel::Acknowledged()
{
    // An echo that arrives with no command outstanding, or after the settle wait has started, is
    // ignored.
    if (!outstanding_ || outstanding_->phase != Phase::Acknowledgement)
        return;
    if (!NeedsSettleTime(lastCommand_[0]))
        return Finish(SendResult::Acknowledged);
    outstanding_->phase = Phase::Settle;
    // The single-shot timer is reused; in the Settle phase its timeout counts as success.
    timerDevAck_.start(timings_.SettleMs);
}

void CommandChannel::TimerDevAckTimer()
{
    // The same timeout means Timeout during the wait for the echo (3000 ms by default) and
    // Acknowledged after the settle time (100 ms by default).
    if (outstanding_)
        Finish(outstanding_->phase == Phase::Settle ? SendResult::Acknowledged : SendResult::Timeout);
}

void CommandChannel::Finish(SendResult result)
{
    if (!outstanding_)
        return;
    timerDevAck_.stop();
    // The completion may send the next command at once.
    const Completion done = std::move(outstanding_->done);
    // Clearing the command before calling done lets a Send made from inside the completion go
    // ahead instead of failing with Busy.
    outstanding_.reset();
    if (done)
        done(result);
}

void CommandChannel::HidCtrlDeviceData(HidDevice* device, quint8 reportId, const QByteArray& data)
{
    // Reports from other devices, or those arriving while the link is not listening, are dropped.
    if (!link_.Listening() || device != link_.Receiver() || !link_.ReceiverPresent())
        return;
    // Only reports with the command report id and exactly kInputReportDataSize data bytes are
    // handled.
    if (reportId != kCommandReportId || static_cast<std::size_t>(data.size()) != kInputReportDataSize)
        return;
    std::array<std::uint8_t, kInputReportDataSize> bytes{};
    std::copy(data.begin(), data.end(), bytes.begin());
    HandleInputReport(bytes);
}

void CommandChannel::HandleInputReport(std::span<const std::uint8_t, kInputReportDataSize> d)
{
    switch (d[0]) {
    case kReportConfirmed:
        emit ConfigurationConfirmed();
        break;
    case kReportBattery:
        emit BatteryReported(d[1]);
        break;
    case kReportCpiLevel:
        emit CpiLevelReported(d[1]);
        break;
    default:
        break;
    }
    // Any report whose kind equals the last command's code acknowledges it. A
    // late echo after a timeout clears a flag nobody waits for.
    if (d[0] == lastCommand_[0] && ackPending_) {
        // The flag is cleared first so that one echo acknowledges the command only once.
        ackPending_ = false;
        Acknowledged();
    }
}

} // namespace halcyrix
