#pragma once

#include "state/app_state.h"
#include "instance/mouse_status.h"

#include <QObject>
#include <QTimer>

namespace halcyrix {

class DeviceLink;
class StatusPublisher;

// The mouse's status as the window shows it: the gauge's figure and warning
// mark, the profile in use and its current CPI level.
MouseStatus MouseStatusOf(const AppState& state, DeviceLink& device);

// Keeps a StatusPublisher up to date with the program's state: whatever
// may change the status (a battery report, the receiver coming or going, a
// CPI level, a profile applied) is looked at once the event loop has
// finished handling it, so that the state is up to date and a burst is one
// look. Nothing is looked at while nothing happens.
class StatusFeed : public QObject {
    Q_OBJECT

public:
    StatusFeed(const AppState& state, DeviceLink& device, StatusPublisher& publisher, QObject* parent = nullptr);

    // Something the device link does not tell about may have changed the
    // status (the user chose a profile).
    void Refresh();

private:
    const AppState& state_;
    DeviceLink& device_;
    StatusPublisher& publisher_;
    QTimer later_;
};

} // namespace halcyrix
