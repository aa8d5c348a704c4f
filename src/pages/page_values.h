#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace halcyrix {

// The advanced page's pointer speed control (-5..5) and the record's
// speed in the desktop's own units (1..20).
int PointerSpeedOfControl(int control);
int ControlOfPointerSpeed(int speed);

// The double-click control (0..10) and the record's time in milliseconds
// (200..900).
int DoubleClickTimeOfControl(int control);
int ControlOfDoubleClickTime(int milliseconds);

// The CPI level radios, on the advanced and on the CPI page; Mode k+1 is level k.
inline constexpr std::array<std::string_view, 6> kLevelRadioNames{"Mode1", "Mode2", "Mode3", "Mode4", "Mode5", "Mode6"};

// The report-rate radios, in the order of their codes 1, 2, 4, 8.
inline constexpr std::array<std::string_view, 4> kReportRateControls{"125Hz", "250Hz", "500Hz", "1000Hz"};
inline constexpr std::array<std::uint8_t, 4> kReportRateCodes{1, 2, 4, 8};
// The radio of a stored code; an unknown code shows as 500 Hz.
std::string_view ReportRateControlOf(int code);

// The CPI text of a CpiIndex: 800 .. 10000 for 0..4. What the mouse runs for
// index 5 is not known, so it shows a dash rather than a made-up number.
QString CpiText(int cpiIndex);
// The CPI each index of the table shows (none where it shows a dash).
std::vector<std::optional<int>> CpiNumbers();

// The battery warning level of a profile (0..5) as the user sees it: "5 %"
// .. "30 %", the same percentage at which the gauge takes its warning look.
QString BatteryWarningText(int warnLevel);

} // namespace halcyrix
