#include "device/device_link.h"

namespace halcyrix {

DeviceLink::DeviceLink(HidController& controller, ReceiverIdentity identity, BatteryThresholds battery,
                       ProfileSource profile, CommandTimings timings)
    : link_(controller, identity), channel_(link_, timings), writer_(channel_, link_, std::move(profile)),
      battery_(battery)
{
    QObject::connect(&channel_, &CommandChannel::BatteryReported, &battery_, &BatteryIndicator::HandleBatteryReport);
    QObject::connect(&channel_, &CommandChannel::CpiLevelReported, &writer_,
                     [this](std::uint8_t level) { CpiLevelReported(level); });
    // A new receiver starts with an unknown battery; one that went away takes
    // its charging animation with it.
    QObject::connect(&link_, &ReceiverLink::Attached, &battery_, &BatteryIndicator::Forget);
    QObject::connect(&link_, &ReceiverLink::Detached, &battery_, [this] { battery_.SetChargingAnimation(false); });
}

void DeviceLink::Stop()
{
    channel_.Stop();
    link_.Stop();
}

void DeviceLink::CpiLevelReported(std::uint8_t level)
{
    // The program takes the level first: the writer compares with the
    // profile's level as it stands afterwards.
    if (takeCpiLevel_)
        takeCpiLevel_(level);
    writer_.CpiLevelReported(level);
}

} // namespace halcyrix
