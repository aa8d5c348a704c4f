#include "device/low_battery_alarm.h"

#include <algorithm>

namespace halcyrix {

int BatteryPercent(int value, int lowRaw, int highRaw)
{
    if (value < 0)
        return -1;
    const long long span = highRaw > lowRaw ? static_cast<long long>(highRaw) - lowRaw : 1;
    const long long percent = ((static_cast<long long>(value) - lowRaw) * 100 + span - 1) / span;
    return static_cast<int>(std::clamp<long long>(percent, 0, 100));
}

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
