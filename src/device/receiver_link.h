#pragma once

#include "device/receiver_identity.h"
#include "hid/hid_controller.h"

#include <QObject>

#include <string>

namespace halcyrix {

// Finds the mouse's receiver among the HID devices, holds it, and notices
// when it goes. Only one receiver is used at a time. Device events are
// ignored until Start and after Stop.
class ReceiverLink : public QObject {
    Q_OBJECT

public:
    ReceiverLink(HidController& controller, ReceiverIdentity identity, QObject* parent = nullptr);
    ~ReceiverLink() override;

    bool IsReceiver(const HidDevice& device) const;
    bool ReceiverPresent() const;
    HidDevice* Receiver() const { return receiver_; }
    HidController& Controller() { return controller_; }
    bool Listening() const { return listening_; }
    // Why a receiver that is plugged in could not be taken ("it is in use by
    // process 1234 (halcyrix-mousectl)"); empty while one is held or none is
    // there. One held by another program is taken once that program lets go.
    const std::string& OpenProblem() const { return openProblem_; }

    // Starts listening to device events and, unless a receiver is held,
    // takes the first one listed.
    void Start();
    // Stops listening and checks a held receiver in (emitting Detached).
    void Stop();
    // Lists the present devices and takes the first receiver found.
    void Enumerate();

signals:
    // A receiver was checked out / checked in; handlers run in connection order.
    void Attached();
    void Detached();
    void OpenProblemChanged();

private:
    bool HidCtrlEnumerate(HidDevice& device);
    void HidCtrlArrival(HidDevice* device);
    void HidCtrlDeviceUnplug(HidDevice* device);
    void Release();
    void SetOpenProblem(const HidDevice* device, std::string problem);

    HidController& controller_;
    ReceiverIdentity identity_;
    HidDevice* receiver_ = nullptr;
    bool listening_ = false;
    const HidDevice* problemDevice_ = nullptr;  // compared, never used: it may be gone
    std::string openProblem_;
};

} // namespace halcyrix
