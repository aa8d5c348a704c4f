#pragma once

#include "hid/hid_controller.h"

#include <memory>
#include <vector>

namespace halcyrix {

// Several controllers seen as one: devices of all of them, in order.
class CompositeHidController : public HidController {
    Q_OBJECT

public:
    explicit CompositeHidController(std::vector<std::unique_ptr<HidController>> parts, QObject* parent = nullptr);

    void Enumerate(const std::function<bool(HidDevice&)>& visit) override;
    HidDevice* CheckOut(const Predicate& predicate) override;
    void CheckIn(HidDevice* device) override;
    void AwaitPendingDevices(QDeadlineTimer deadline) override;

private:
    std::vector<std::unique_ptr<HidController>> parts_;
};

// The controller the programs use: the real HID devices, plus the virtual
// devices in the folder that HALCYRIX_VIRTUAL_DEVICE_DIR names, when it is set.
std::unique_ptr<HidController> MakeSystemHidController();

} // namespace halcyrix
