#pragma once

#include "virtualmouse/mouse_firmware.h"

#include <QByteArray>
#include <QObject>

#include <span>

namespace halcyrix {

// A receiver with its mouse: the firmware plus the timing of its answers.
// Acknowledgements go out after a latency (default 1 ms) and can be dropped
// or held back to test the program's waits.
class VirtualReceiver : public QObject {
    Q_OBJECT

public:
    explicit VirtualReceiver(QObject* parent = nullptr);

    MouseFirmware& Firmware() { return firmware_; }
    const MouseFirmware& Firmware() const { return firmware_; }

    void SetAckLatency(int milliseconds) { ackLatencyMs_ = milliseconds; }
    int AckLatency() const { return ackLatencyMs_; }
    // Drops the answers to the next `count` commands (-1: to every command).
    void DropAcknowledgements(int count) { dropCount_ = count; }

    // An output report from the program (report ID first).
    void ReceiveOutputReport(std::span<const std::uint8_t> report);
    // Sends an input report now (battery, charging, CPI button...).
    void SendInputReport(const InputReportData& data);

signals:
    // The five data bytes of an input report 5.
    void InputReportReady(const QByteArray& data);
    // A command the mouse took (output report 5 of the right size).
    void CommandReceived(const halcyrix::DeviceCommand& command);

private:
    MouseFirmware firmware_;
    int ackLatencyMs_ = 1;
    int dropCount_ = 0;
};

} // namespace halcyrix
