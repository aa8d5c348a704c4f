#include "virtualmouse/in_process_hid_controller.h"

#include <algorithm>

namespace halcyrix {

class InProcessHidController::Device final : public HidDevice {
public:
    Device(std::uint16_t vid, std::uint16_t pid, HidCapabilities caps, int number)
        : vid_(vid), pid_(pid), caps_(std::move(caps)), number_(number)
    {
    }

    std::uint16_t VendorId() const override { return vid_; }
    std::uint16_t ProductId() const override { return pid_; }
    const HidCapabilities& Capabilities() const override { return caps_; }
    bool PluggedIn() const override { return plugged_; }
    bool CheckedOut() const override { return checkedOut_; }
    std::string Location() const override { return "in-process device " + std::to_string(number_); }

    std::optional<std::size_t> WriteOutputReport(std::span<const std::uint8_t> report) override
    {
        if (!plugged_ || !checkedOut_)
            return std::nullopt;
        if (forcedResult_)
            return *forcedResult_;
        receiver.ReceiveOutputReport(report);
        return report.size();
    }

    VirtualReceiver receiver;
    bool plugged_ = true;
    bool checkedOut_ = false;
    std::optional<std::optional<std::size_t>> forcedResult_;

private:
    std::uint16_t vid_, pid_;
    HidCapabilities caps_;
    int number_;
};

InProcessHidController::InProcessHidController(QObject* parent) : HidController(parent) {}
InProcessHidController::~InProcessHidController() = default;

VirtualReceiver& InProcessHidController::Plug(std::uint16_t vendorId, std::uint16_t productId,
                                              std::span<const std::uint8_t> descriptor)
{
    static int counter = 0;
    auto caps = ParseReportDescriptor(descriptor).value_or(HidCapabilities{});
    auto device = std::make_unique<Device>(vendorId, productId, std::move(caps), ++counter);
    Device* d = device.get();
    connect(&d->receiver, &VirtualReceiver::InputReportReady, this, [this, d](const QByteArray& data) {
        if (d->plugged_ && d->checkedOut_)
            emit InputReport(d, kCommandReportId, data);
    });
    devices_.push_back(std::move(device));
    emit DeviceArrived(d);
    return d->receiver;
}

void InProcessHidController::Unplug(VirtualReceiver& receiver)
{
    const auto it = std::find_if(devices_.begin(), devices_.end(),
                                 [&](const auto& d) { return &d->receiver == &receiver; });
    if (it == devices_.end())
        return;
    std::unique_ptr<Device> device = std::move(*it);
    devices_.erase(it);
    device->plugged_ = false;
    emit DeviceRemoved(device.get());
}

InProcessHidController::Device* InProcessHidController::Find(const VirtualReceiver& receiver)
{
    for (auto& d : devices_) {
        if (&d->receiver == &receiver)
            return d.get();
    }
    return nullptr;
}

void InProcessHidController::ForceWriteResult(VirtualReceiver& receiver, std::optional<std::size_t> result)
{
    if (Device* d = Find(receiver))
        d->forcedResult_.emplace(result);
}

HidDevice* InProcessHidController::DeviceOf(VirtualReceiver& receiver) { return Find(receiver); }

void InProcessHidController::Enumerate(const std::function<bool(HidDevice&)>& visit)
{
    // A visit may check devices out; iterate over a snapshot of the list.
    std::vector<Device*> snapshot;
    for (auto& d : devices_)
        snapshot.push_back(d.get());
    for (Device* d : snapshot) {
        if (!visit(*d))
            return;
    }
}

HidDevice* InProcessHidController::CheckOut(const Predicate& predicate)
{
    for (auto& d : devices_) {
        if (!d->checkedOut_ && predicate(*d)) {
            d->checkedOut_ = true;
            return d.get();
        }
    }
    return nullptr;
}

void InProcessHidController::CheckIn(HidDevice* device)
{
    for (auto& d : devices_) {
        if (d.get() == device)
            d->checkedOut_ = false;
    }
}

} // namespace halcyrix
