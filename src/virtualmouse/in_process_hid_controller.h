#pragma once

#include "hid/hid_controller.h"
#include "virtualmouse/mouse_firmware.h"
#include "virtualmouse/virtual_receiver.h"

#include <memory>
#include <vector>

namespace halcyrix {

// HID devices that live inside the process: virtual receivers (and any other
// device a test describes), plugged and unplugged at will. As with hidraw,
// each top-level collection of a descriptor is a device of its own.
class InProcessHidController : public HidController {
    Q_OBJECT

public:
    class Device;

    explicit InProcessHidController(QObject* parent = nullptr);
    ~InProcessHidController() override;

    // Plugs in a device and reports the arrival of each of its collections;
    // the receiver answers for it.
    VirtualReceiver& Plug(std::uint16_t vendorId, std::uint16_t productId,
                          std::span<const std::uint8_t> descriptor = ReceiverReportDescriptor());
    // Removes the device of `receiver` and reports its removal.
    void Unplug(VirtualReceiver& receiver);
    // Makes writes to the device of `receiver` return `result` (nullopt: the
    // write fails) instead of reaching the receiver.
    void ForceWriteResult(VirtualReceiver& receiver, std::optional<std::size_t> result);

    // Collection `collection` of the device of `receiver`.
    HidDevice* DeviceOf(VirtualReceiver& receiver, std::size_t collection = 0);

    void Enumerate(const std::function<bool(HidDevice&)>& visit) override;
    HidDevice* CheckOut(const Predicate& predicate) override;
    void CheckIn(HidDevice* device) override;

private:
    struct Unit;

    std::vector<std::unique_ptr<Unit>> units_;
    std::vector<std::unique_ptr<Device>> devices_;
};

} // namespace halcyrix
