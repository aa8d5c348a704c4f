/*
 * The alarm keeps one armed flag. A reading at or below the warning fires once and disarms.
 * Charging rearms it, and so does a reading above the warning plus ten (above 25 for a warning of
 * 15).
 */
#include "device/low_battery_alarm.h"

namespace halcyrix {

bool LowBatteryAlarm::Update(int percent, bool charging, int warningPercent)
{
    if (charging) {
        armed_ = true;
        return false;
    }
    if (percent < 0)
        return false;
    if (percent > warningPercent + kRearmMargin)
        armed_ = true;
    if (!armed_ || percent > warningPercent)
        return false;
    armed_ = false;
    return true;
}

} // namespace halcyrix
