#pragma once

#include "hid/hid_report_descriptor.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halcyrix {

// One HID device as the receiver link sees it. The controller owns it; the
// link only holds a pointer between check-out and check-in.
class HidDevice {
public:
    virtual ~HidDevice() = default;

    virtual std::uint16_t VendorId() const = 0;
    virtual std::uint16_t ProductId() const = 0;
    virtual const HidCapabilities& Capabilities() const = 0;
    virtual bool PluggedIn() const = 0;
    virtual bool CheckedOut() const = 0;
    // Where the device lives (a device node, a socket), for messages.
    virtual std::string Location() const = 0;
    // Why the last check-out of this device failed ("in use by process 1234
    // (halcyrix-mouse)"); empty when it did not.
    virtual std::string OpenProblem() const { return {}; }

    // Writes one output report (report ID first); the number of bytes
    // written, or nullopt when the write failed.
    virtual std::optional<std::size_t> WriteOutputReport(std::span<const std::uint8_t> report) = 0;
};

// Lists HID devices, reports arrivals and removals, and hands exclusive use
// of a device to the program. Every signal is delivered on the GUI thread.
// An arrival is never reported from inside the reader that noticed it: its
// listeners may check the device out at once, and the open has to read the
// device's answer.
class HidController : public QObject {
    Q_OBJECT

public:
    using Predicate = std::function<bool(const HidDevice&)>;

    using QObject::QObject;

    // Calls `visit` for each known device until it returns false.
    virtual void Enumerate(const std::function<bool(HidDevice&)>& visit) = 0;

    // Checks out the first listed device that is not checked out yet and
    // satisfies `predicate`; nullptr when none could be opened.
    virtual HidDevice* CheckOut(const Predicate& predicate) = 0;
    virtual void CheckIn(HidDevice* device) = 0;

    // Devices may take a moment to be listed after they appear (a virtual
    // device says who it is over its socket). A program that looks at the
    // devices once, without running an event loop, waits here first; it
    // runs the event loop until those devices are listed, their own
    // deadlines have passed or `deadline` has. Controllers that list at once
    // return at once.
    virtual void AwaitPendingDevices(QDeadlineTimer deadline) { Q_UNUSED(deadline); }

signals:
    void DeviceArrived(halcyrix::HidDevice* device);
    // The device stays valid until the connected slots have returned.
    void DeviceRemoved(halcyrix::HidDevice* device);
    // A listed device that could not be checked out because another program
    // held it may be free now: that program let it go. Reported from the
    // event loop, as an arrival is.
    void DeviceFreed(halcyrix::HidDevice* device);
    // An input report of a checked-out device, without its report ID byte.
    void InputReport(halcyrix::HidDevice* device, quint8 reportId, QByteArray data);
};

// Calls `visit` for each of `devices` (unique pointers to devices) until it
// returns false. A visit may check devices out or make them go, so the
// devices are walked from a snapshot of the list.
template <typename Devices>
void VisitSnapshot(const Devices& devices, const std::function<bool(HidDevice&)>& visit)
{
    std::vector<HidDevice*> snapshot;
    snapshot.reserve(devices.size());
    for (const auto& d : devices)
        snapshot.push_back(d.get());
    for (HidDevice* d : snapshot) {
        if (!visit(*d))
            return;
    }
}

// Moves the devices that `belongs` picks out of `devices`, keeping the order
// of both; a controller reports them removed and lets them go afterwards.
template <typename Device, typename Predicate>
std::vector<std::unique_ptr<Device>> TakeDevices(std::vector<std::unique_ptr<Device>>& devices, Predicate belongs)
{
    std::vector<std::unique_ptr<Device>> taken;
    for (auto d = devices.begin(); d != devices.end();) {
        if (belongs(**d)) {
            taken.push_back(std::move(*d));
            d = devices.erase(d);
        } else {
            ++d;
        }
    }
    return taken;
}

} // namespace halcyrix
