/*
 * Simulates HID hardware inside the process. Plug registers a virtual receiver as one unit and
 * exposes one Device for each collection its report descriptor yields, and Unplug withdraws them.
 * Output reports written to a checked-out, plugged device reach the unit's receiver. The
 * receiver's input reports come back as InputReport on the first checked-out device of that unit
 * whose collection has the command input report. CheckOut and CheckIn toggle a per-device flag
 * that both writing and input delivery require.
 */
#include "virtualmouse/in_process_hid_controller.h"

#include <algorithm>

namespace halcyrix {

// One plugged device: the receiver behind it and what its descriptor says.
struct InProcessHidController::Unit {
    VirtualReceiver receiver;
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    HidDescriptor descriptor;
    int number = 0;
    bool plugged = true;
    // When unset, writes reach the receiver. When set, every write returns the held value instead,
    // with nullopt standing for a failed write.
    std::optional<std::optional<std::size_t>> forcedResult;
};

class InProcessHidController::Device final : public HidDevice {
public:
    Device(Unit& unit, std::size_t collection) : unit_(unit), collection_(collection) {}

    std::uint16_t VendorId() const override { return unit_.vid; }
    std::uint16_t ProductId() const override { return unit_.pid; }
    const HidCapabilities& Capabilities() const override { return unit_.descriptor.Collections.at(collection_); }
    bool PluggedIn() const override { return unit_.plugged; }
    bool CheckedOut() const override { return checkedOut; }
    std::string Location() const override
    {
        // Collections are numbered from one here: unit 2's first collection is "in-process device
        // 2 #1".
        return "in-process device " + std::to_string(unit_.number) + " #" + std::to_string(collection_ + 1);
    }

    std::optional<std::size_t> WriteOutputReport(std::span<const std::uint8_t> report) override
    {
        // A device that is unplugged or not checked out refuses writes before any forced result is
        // looked at.
        if (!unit_.plugged || !checkedOut)
            return std::nullopt;
        if (unit_.forcedResult)
            return *unit_.forcedResult;
        unit_.receiver.ReceiveOutputReport(report);
        return report.size();
    }

    Unit& Owner() const { return unit_; }
    std::size_t Collection() const { return collection_; }
    bool checkedOut = false;

private:
    Unit& unit_;
    std::size_t collection_;
};

InProcessHidController::InProcessHidController(QObject* parent) : HidController(parent) {}
InProcessHidController::~InProcessHidController() = default;

VirtualReceiver& InProcessHidController::Plug(std::uint16_t vendorId, std::uint16_t productId,
                                              std::span<const std::uint8_t> descriptor)
{
    // Shared by all controllers, so unit numbers keep rising across Unplug calls and across
    // instances.
    static int counter = 0;
    auto unit = std::make_unique<Unit>();
    unit->vid = vendorId;
    unit->pid = productId;
    // A descriptor that fails to parse still yields one device, with empty capabilities.
    unit->descriptor = ParseReportDescriptor(descriptor).value_or(HidDescriptor{{HidCapabilities{}}, false});
    unit->number = ++counter;
    Unit* u = unit.get();
    connect(&u->receiver, &VirtualReceiver::InputReportReady, this, [this, u](const QByteArray& data) {
        // Reports arriving once the unit is marked unplugged are dropped.
        if (!u->plugged)
            return;
        for (auto& d : devices_) {
            if (&d->Owner() == u && d->CheckedOut() && d->Capabilities().HasInputReport(kCommandReportId)) {
                emit InputReport(d.get(), kCommandReportId, data);
                return;
            }
        }
    });
    units_.push_back(std::move(unit));
    // Every device of the unit is in devices_ before the first DeviceArrived, so a handler can
    // find them all.
    const std::size_t first = devices_.size();
    for (std::size_t c = 0; c < u->descriptor.Collections.size(); ++c)
        devices_.push_back(std::make_unique<Device>(*u, c));
    for (std::size_t i = first; i < devices_.size(); ++i)
        emit DeviceArrived(devices_[i].get());
    return u->receiver;
}

void InProcessHidController::Unplug(VirtualReceiver& receiver)
{
    const auto it = std::find_if(units_.begin(), units_.end(), [&](const auto& u) { return &u->receiver == &receiver; });
    if (it == units_.end())
        return;
    // The unit is held until the function returns, so the removed devices still refer to live data
    // while DeviceRemoved is emitted.
    std::unique_ptr<Unit> unit = std::move(*it);
    units_.erase(it);
    unit->plugged = false;
    const auto gone = TakeDevices(devices_, [&](const Device& d) { return &d.Owner() == unit.get(); });
    for (const auto& d : gone)
        emit DeviceRemoved(d.get());
}

void InProcessHidController::ForceWriteResult(VirtualReceiver& receiver, std::optional<std::size_t> result)
{
    for (auto& u : units_) {
        if (&u->receiver == &receiver)
            u->forcedResult.emplace(result);
    }
}

HidDevice* InProcessHidController::DeviceOf(VirtualReceiver& receiver, std::size_t collection)
{
    for (auto& d : devices_) {
        if (&d->Owner().receiver == &receiver && d->Collection() == collection)
            return d.get();
    }
    return nullptr;
}

void InProcessHidController::Enumerate(const std::function<bool(HidDevice&)>& visit) { VisitSnapshot(devices_, visit); }

HidDevice* InProcessHidController::CheckOut(const Predicate& predicate)
{
    for (auto& d : devices_) {
        // Takes the first free device, in plug order, that the predicate accepts; returns nullptr
        // when none does.
        if (!d->checkedOut && predicate(*d)) {
            d->checkedOut = true;
            return d.get();
        }
    }
    return nullptr;
}

void InProcessHidController::CheckIn(HidDevice* device)
{
    // A pointer that is not in devices_ is ignored.
    for (auto& d : devices_) {
        if (d.get() == device)
            d->checkedOut = false;
    }
}

} // namespace halcyrix
