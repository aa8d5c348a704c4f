#pragma once

#include <array>
#include <cstdint>

namespace halcyrix {

// The key number the mouse understands for a program KeyCode: the key's
// position on the AT-101 layout, B5..B9 for the mouse buttons. Codes outside
// the table (a damaged or foreign profile) go out as 00, "no key".
std::uint8_t DeviceKeyCode(std::uint8_t keyCode);

inline constexpr std::size_t kKeyPositionCount = 143;
const std::array<std::uint8_t, kKeyPositionCount>& KeyPositionTable();

// Device CPI code by CpiIndex 0..5, brightness code and breathing code by
// setting 0..3. Out-of-range settings count as the last entry.
std::uint8_t DeviceCpiCode(int cpiIndex);
std::uint8_t BrightnessCode(int brightness);
std::uint8_t BreathingCode(int speed);

// Report rate sent until the mouse has confirmed a configuration (500 Hz).
inline constexpr std::uint8_t kUnconfirmedReportRate = 0x04;

} // namespace halcyrix
