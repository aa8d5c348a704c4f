/*
 * Builds the status snapshot the publisher sends and keeps it current. MouseStatusOf reads the
 * receiver, the battery and the current profile record. StatusFeed publishes again after device
 * signals or an explicit Refresh, each of which only starts a zero-interval single-shot timer, so
 * several signals handled in one pass of the event loop end in one Publish.
 */
#include "state/status_feed.h"

#include "device/device_link.h"
#include "instance/status_publisher.h"

#include <QString>

namespace halcyrix {

MouseStatus MouseStatusOf(const AppState& state, DeviceLink& device)
{
    MouseStatus status;
    const AppSettings& s = state.Settings;
    status.Connected = device.Link().ReceiverPresent();
    // Battery fields are filled only while the receiver is present; otherwise they keep
    // MouseStatus's defaults.
    if (status.Connected) {
        const BatteryIndicator& battery = device.Battery();
        status.Percentage = BatteryPercent(battery.BatteryValue(), s.BatteryLowRaw, s.BatteryHighRaw);
        status.Charging = battery.Charging();
        // The gauge's warning look: its filled share at or below the mark of
        // the profile shown.
        status.Low = status.Percentage >= 0
            && BatteryFillPercent(battery.BatteryValue(), s.BatteryLowRaw, s.BatteryHighRaw)
                <= BatteryWarningPercent(state.Profiles.Active().BatteryWarnLevel);
    }
    status.Profile = s.CurrentProfile;
    const ProfileRecord& current = state.CurrentRecord();
    status.ProfileName = QString::fromStdU16String(current.ProfileName.text()).toStdString();
    // A level outside the table leaves the CPI fields unset, so CpiLevels is only indexed within
    // range.
    if (current.CurrentCpiLevel < kCpiLevelCount) {
        status.CpiLevel = current.CurrentCpiLevel;
        status.Cpi = CpiValueOfIndex(current.CpiLevels[current.CurrentCpiLevel].CpiIndex);
        // True when the level the mouse last reported is the record's current level.
        status.CpiReported = state.CurrentDpi == status.CpiLevel;
    }
    return status;
}

StatusFeed::StatusFeed(const AppState& state, DeviceLink& device, StatusPublisher& publisher, QObject* parent)
    : QObject(parent), state_(state), device_(device), publisher_(publisher)
{
    later_.setSingleShot(true);
    later_.setInterval(0);
    connect(&later_, &QTimer::timeout, this, [this] { publisher_.Publish(MouseStatusOf(state_, device_)); });
    // The charging animation redraws every tick; only a change is sent.
    connect(&device.Battery(), &BatteryIndicator::Changed, this, &StatusFeed::Refresh);
    connect(&device.Link(), &ReceiverLink::Attached, this, &StatusFeed::Refresh);
    connect(&device.Link(), &ReceiverLink::Detached, this, &StatusFeed::Refresh);
    connect(&device.Channel(), &CommandChannel::CpiLevelReported, this, &StatusFeed::Refresh);
    connect(&device.Channel(), &CommandChannel::ConfigurationConfirmed, this, &StatusFeed::Refresh);
    // Publishes once at construction, so the publisher has a status before any signal arrives.
    publisher_.Publish(MouseStatusOf(state_, device_));
}

void StatusFeed::Refresh()
{
    // While the timer is pending, a further call adds nothing; the look happens once, when the
    // loop runs the timeout.
    if (!later_.isActive())
        later_.start();
}

} // namespace halcyrix
