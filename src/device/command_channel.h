#pragma once

#include "device/device_command.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <span>

class QEventLoop;

namespace halcyrix {

struct AppState;
class HidDevice;
class ReceiverLink;

struct CommandTimings {
    int AckTimeoutMs = 3000;
    int SettleMs = 100;
};

// Sends six-byte commands to the mouse through output report 5 and waits for
// the echo of the command code in input report 5, while the event loop keeps
// running. Dispatches the mouse's unsolicited reports.
class CommandChannel : public QObject {
    Q_OBJECT

public:
    CommandChannel(ReceiverLink& link, const AppState& state, CommandTimings timings = {}, QObject* parent = nullptr);

    // True when the mouse acknowledged the command (and, for mode, stream-end
    // and direct-button commands, the settle time has passed).
    bool SendDeviceCommand(const DeviceCommand& command);

    const DeviceCommand& LastCommand() const { return lastCommand_; }
    bool AckPending() const { return ackPending_; }

    // The 5 data bytes of an input report from the receiver.
    void HandleInputReport(std::span<const std::uint8_t, kInputReportDataSize> data);

signals:
    void ConfigurationConfirmed();              // "b"
    void BatteryReported(std::uint8_t value);   // "u"
    void CpiLevelReported(std::uint8_t level);  // "v"

private:
    void HidCtrlDeviceData(HidDevice* device, quint8 reportId, const QByteArray& data);
    void WaitWhile(const std::function<bool()>& keepWaiting);
    bool WaitForAcknowledgement();
    void WaitForSettle();
    void WakeWait();

    ReceiverLink& link_;
    const AppState& state_;
    CommandTimings timings_;
    DeviceCommand lastCommand_{};
    bool ackPending_ = false;
    QTimer timerDevAck_;
    QEventLoop* wait_ = nullptr;  // the nested loop of the command being waited for
};

} // namespace halcyrix
