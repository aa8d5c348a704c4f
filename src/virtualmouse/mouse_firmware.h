#pragma once

#include "device/device_command.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halcyrix {

// The receiver's report descriptor: vendor usage page and usage F1F2, input
// report 5 of five bytes, output report 5 of six bytes.
std::span<const std::uint8_t> ReceiverReportDescriptor();

// An input report's five data bytes (the report ID 5 goes in front on the wire).
using InputReportData = std::array<std::uint8_t, kInputReportDataSize>;

// What the mouse holds for one button.
struct FirmwareButton {
    enum class Kind { None, SingleKey, Sequence } kind = Kind::None;
    std::uint8_t singleKey = 0;  // the device key number
    std::uint8_t eventCount = 0;
    std::array<std::uint8_t, 5> pressMask{};
    std::vector<std::uint8_t> eventCodes;  // device key numbers

    bool operator==(const FirmwareButton&) const = default;
};

struct FirmwareLevel {
    std::uint8_t red = 0, green = 0, blue = 0, cpiCode = 0;
    bool operator==(const FirmwareLevel&) const = default;
};

// The far side of the receiver as software: it speaks the command protocol,
// keeps the state a mouse would and produces the input reports a mouse sends.
// Knows nothing of timing or transport.
class MouseFirmware {
public:
    // Handles one output report (report ID first). Returns the input reports
    // the mouse answers with, in order: the acknowledgement, then a "b" when
    // the command completed a first pass of mode and all six levels.
    std::vector<InputReportData> HandleOutputReport(std::span<const std::uint8_t> report);

    // Stimuli a person causes on the mouse.
    InputReportData BatterySample(std::uint8_t raw) const { return {kReportBattery, raw, 0, 0, 0}; }
    InputReportData Charging() const { return {kReportBattery, kBatteryCharging, 0, 0, 0}; }
    InputReportData ChargingFinished() const { return {kReportBattery, kBatteryChargingFinished, 0, 0, 0}; }
    // The CPI button: the next level becomes current and is reported.
    InputReportData PressCpiButton();

    void SetConfirmsConfiguration(bool confirms) { confirms_ = confirms; }

    const std::array<FirmwareButton, 13>& Buttons() const { return buttons_; }
    const std::array<FirmwareLevel, 6>& Levels() const { return levels_; }
    std::uint8_t ReportRate() const { return reportRate_; }
    std::uint8_t LightByte() const { return light_; }
    std::uint8_t BreathingByte() const { return breathing_; }
    int CurrentLevel() const { return currentLevel_; }
    int RejectedStreams() const { return rejectedStreams_; }
    // Every command received, in order (output reports with report ID 5 only).
    const std::vector<DeviceCommand>& ReceivedCommands() const { return received_; }
    static std::string FormatCommand(const DeviceCommand& command);

private:
    bool HandleCommand(const DeviceCommand& c);
    void HandleChunk(const DeviceCommand& c);
    void HandleStreamEnd();
    void HandleDirect(const DeviceCommand& c);

    std::array<FirmwareButton, 13> buttons_{};
    std::array<FirmwareLevel, 6> levels_{};
    std::uint8_t reportRate_ = 0x04, light_ = 0x02, breathing_ = 0x20;
    int currentLevel_ = 1;
    bool confirms_ = true;

    std::vector<std::uint8_t> stream_;
    bool streamBroken_ = false;
    int rejectedStreams_ = 0;

    // Progress of a first pass: a mode command, then one command per level.
    bool modeSeen_ = false;
    std::array<bool, 6> levelSeen_{};
    std::vector<DeviceCommand> received_;
};

} // namespace halcyrix
