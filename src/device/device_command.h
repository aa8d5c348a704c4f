#pragma once

#include <array>
#include <cstdint>

namespace halcyrix {

// Six command bytes: the code, then its arguments. Output report 5 carries
// them after the report ID; the mouse echoes the code in input report 5.
using DeviceCommand = std::array<std::uint8_t, 6>;

inline constexpr std::uint8_t kCommandReportId = 5;
inline constexpr std::size_t kInputReportDataSize = 5;

enum CommandCode : std::uint8_t {
    kModeCommand = 0x31,
    kCpiLevelCommand = 0xB2,
    kButtonChunkCommand = 0x51,
    kButtonStreamEndCommand = 0x52,
    kButtonDirectCommand = 0x53,
};

enum InputReportKind : std::uint8_t {
    kReportConfirmed = 0x62,  // "b"
    kReportBattery = 0x75,    // "u"
    kReportCpiLevel = 0x76,   // "v"
};

inline constexpr std::uint8_t kBatteryCharging = 0x00;
inline constexpr std::uint8_t kBatteryChargingFinished = 0xFF;
inline constexpr std::uint8_t kStreamEndMarker = 0x80;
inline constexpr std::uint8_t kSingleKeyCount = 0xFF;
inline constexpr std::uint8_t kMotionWakeupBit = 0x08;

// Commands after which the mouse needs 100 ms before the next one.
constexpr bool NeedsSettleTime(std::uint8_t code)
{
    return code == kModeCommand || code == kButtonStreamEndCommand || code == kButtonDirectCommand;
}

} // namespace halcyrix
