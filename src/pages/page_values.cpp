/*
 * Converts between a profile record's stored values and the page controls' positions, clamping
 * out-of-range input to the nearest end, and formats CPI and battery values for display.
 */
#include "pages/page_values.h"

#include "device/battery_indicator.h"
#include "profiles/profile_record.h"

namespace halcyrix {

int PointerSpeedOfControl(int control)
{
    // Both ends clamp: -5 and below give 1 and 5 and above give 20; in between, -4 gives 2 and 4
    // gives 18.
    if (control < -4)
        return 1;
    if (control >= 5)
        return 20;
    return 2 * control + 10;
}

int ControlOfPointerSpeed(int speed)
{
    // Speeds 9 and 11 both map back to control 0, so only even speeds survive the round trip
    // unchanged.
    if (speed <= 1)
        return -5;
    if (speed >= 20)
        return 5;
    return (speed - 10) / 2;  // truncates toward zero, as the desktop's own panel does
}

int DoubleClickTimeOfControl(int control)
{
    if (control <= 0)
        return 200;
    if (control >= 10)
        return 900;
    return 70 * control + 200;
}

int ControlOfDoubleClickTime(int milliseconds)
{
    if (milliseconds <= 200)
        return 0;
    if (milliseconds >= 900)
        return 10;
    // Integer division rounds down within the range: 550 ms gives 5 and 899 ms gives 9.
    return (milliseconds - 200) / 70;
}

std::string_view ReportRateControlOf(int code)
{
    // The two arrays match by index, so code 4 is found at index 2 and gives "500Hz".
    for (std::size_t i = 0; i < kReportRateCodes.size(); ++i) {
        if (kReportRateCodes[i] == code)
            return kReportRateControls[i];
    }
    return "500Hz";
}

QString CpiText(int cpiIndex)
{
    const int cpi = CpiValueOfIndex(cpiIndex);
    return cpi > 0 ? QString::number(cpi) : QStringLiteral("\u2014");
}

std::vector<std::optional<int>> CpiNumbers()
{
    std::vector<std::optional<int>> numbers;
    constexpr int kLastIndex = 5;  // the spin boxes' last step
    for (int index = 0; index <= kLastIndex; ++index) {
        const int cpi = CpiValueOfIndex(index);
        // A non-positive value becomes nullopt, the same case in which CpiText shows its dash.
        numbers.push_back(cpi > 0 ? std::optional<int>(cpi) : std::nullopt);
    }
    return numbers;
}

QString BatteryWarningText(int warnLevel)
{
    return QStringLiteral("%1 %").arg(BatteryWarningPercent(warnLevel));
}

} // namespace halcyrix
