#pragma once

#include "hid/hid_controller.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class QSocketNotifier;
struct udev_device;

namespace halcyrix {

class HidrawDevice;

// HID devices of the kernel's hidraw interface: listed and watched through
// udev, opened and read through their device nodes. Input reports are read
// on one thread per checked-out device and delivered on the GUI thread.
class HidrawController : public HidController {
    Q_OBJECT

public:
    explicit HidrawController(QObject* parent = nullptr);
    ~HidrawController() override;

    void Enumerate(const std::function<bool(HidDevice&)>& visit) override;
    HidDevice* CheckOut(const Predicate& predicate) override;
    void CheckIn(HidDevice* device) override;

private:
    void ScanDevices();
    void MonitorReadable();
    void AddDevice(udev_device* device, bool announce);
    void RemoveDevice(const std::string& syspath);
    // Reports and the reader's end are matched to a device by serial: the
    // device may have gone before they reach the GUI thread.
    HidrawDevice* FindCheckedOut(std::uint64_t serial);
    void DeliverReport(std::uint64_t serial, QByteArray report);
    void ReaderStopped(std::uint64_t serial);
    void ExplainOpenFailure(const HidrawDevice& device, int error);

    struct Udev;
    std::unique_ptr<Udev> udev_;
    std::unique_ptr<QSocketNotifier> monitorNotifier_;
    std::vector<std::unique_ptr<HidrawDevice>> devices_;
    std::set<std::string> explained_;  // device nodes whose open failure was reported
    std::uint64_t nextSerial_ = 1;
};

} // namespace halcyrix
