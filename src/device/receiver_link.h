#pragma once

#include "device/hid_controller.h"

#include <QObject>


namespace halcyrix {

struct AppState;

// Finds the mouse's receiver among the HID devices, holds it, and notices
// when it goes. Only one receiver is used at a time.
class ReceiverLink : public QObject {
    Q_OBJECT

public:
    ReceiverLink(HidController& controller, const AppState& state, QObject* parent = nullptr);

    bool IsReceiver(const HidDevice& device) const;
    bool ReceiverPresent() const;
    HidDevice* Receiver() const { return receiver_; }
    HidController& Controller() { return controller_; }

    // Start-up: no receiver held yet; look for one.
    void Start();
    // Lists the present devices and takes the first receiver found.
    void Enumerate();

signals:
    // A receiver was checked out / checked in; handlers run in connection order.
    void Attached();
    void Detached();

private:
    bool HidCtrlEnumerate(HidDevice& device);
    void HidCtrlArrival(HidDevice* device);
    void HidCtrlDeviceUnplug(HidDevice* device);
    bool Ignoring() const;

    HidController& controller_;
    const AppState& state_;
    HidDevice* receiver_ = nullptr;
};

} // namespace halcyrix
