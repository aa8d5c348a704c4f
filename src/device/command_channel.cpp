#include "device/command_channel.h"

#include "app/app_state.h"
#include "device/receiver_link.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <array>

namespace halcyrix {

namespace {

// The routine builds every output report in a buffer of this size and sends
// the device's output report length of it.
constexpr std::size_t kOutputBufferSize = 128;

} // namespace

CommandChannel::CommandChannel(ReceiverLink& link, const AppState& state, CommandTimings timings, QObject* parent)
    : QObject(parent), link_(link), state_(state), timings_(timings)
{
    timerDevAck_.setSingleShot(true);
    timerDevAck_.setTimerType(Qt::PreciseTimer);  // the settle time is short
    connect(&timerDevAck_, &QTimer::timeout, this, &CommandChannel::WakeWait);
    connect(&link_.Controller(), &HidController::InputReport, this, &CommandChannel::HidCtrlDeviceData);
    connect(&link_, &ReceiverLink::Detached, this, &CommandChannel::WakeWait);
    if (QCoreApplication::instance() != nullptr)
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &CommandChannel::WakeWait);
}

bool CommandChannel::SendDeviceCommand(const DeviceCommand& command)
{
    if (!link_.ReceiverPresent())
        return false;
    lastCommand_ = command;

    std::array<std::uint8_t, kOutputBufferSize> report{};
    report[0] = kCommandReportId;
    std::copy(command.begin(), command.end(), report.begin() + 1);
    HidDevice* device = link_.Receiver();
    const std::size_t length = std::min(device->Capabilities().OutputReportLength, report.size());

    timerDevAck_.start(timings_.AckTimeoutMs);
    ackPending_ = true;
    const auto written = device->WriteOutputReport(std::span(report).first(length));
    if (!written || *written != length) {
        timerDevAck_.stop();
        return false;
    }
    if (!WaitForAcknowledgement())
        return false;
    if (NeedsSettleTime(command[0]))
        WaitForSettle();
    return true;
}

void CommandChannel::WaitWhile(const std::function<bool()>& keepWaiting)
{
    // Events, timers and user input go on being processed; WakeWait ends a
    // round so the condition is looked at again.
    QEventLoop loop;
    QEventLoop* outer = std::exchange(wait_, &loop);
    while (!state_.Terminating && keepWaiting())
        loop.exec();
    wait_ = outer;
}

bool CommandChannel::WaitForAcknowledgement()
{
    // The acknowledgement, the timeout, an unplug and the end of the program
    // each end the wait.
    WaitWhile([this] { return link_.ReceiverPresent() && ackPending_ && timerDevAck_.isActive(); });
    timerDevAck_.stop();
    return !ackPending_;
}

void CommandChannel::WaitForSettle()
{
    timerDevAck_.start(timings_.SettleMs);
    WaitWhile([this] { return timerDevAck_.isActive(); });
}

void CommandChannel::WakeWait()
{
    if (wait_ != nullptr)
        wait_->quit();
}

void CommandChannel::HidCtrlDeviceData(HidDevice* device, quint8 reportId, const QByteArray& data)
{
    if (!state_.AppReady || state_.Terminating || device != link_.Receiver() || !link_.ReceiverPresent())
        return;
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
    // Any report whose kind equals the last command's code acknowledges it.
    if (d[0] == lastCommand_[0] && ackPending_) {
        ackPending_ = false;
        WakeWait();
    }
}

} // namespace halcyrix
