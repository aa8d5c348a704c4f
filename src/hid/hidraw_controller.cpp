#include "hid/hidraw_controller.h"

#include "platform/file_io.h"
#include "hid/hidraw_device.h"
#include "hid/udev_handles.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace halcyrix {

namespace {

constexpr std::size_t kMaxDescriptorSize = 4096;

struct HidIdentity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// HID_ID of the hid parent reads "bus:vendor:product" in hexadecimal.
std::optional<HidIdentity> IdentityOf(udev_device* hid)
{
    const char* id = udev_device_get_property_value(hid, "HID_ID");
    unsigned bus = 0, vendor = 0, product = 0;
    if (id == nullptr || std::sscanf(id, "%x:%x:%x", &bus, &vendor, &product) != 3)
        return std::nullopt;
    return HidIdentity{static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product)};
}

std::optional<HidCapabilities> CapabilitiesOf(udev_device* hid)
{
    const char* syspath = udev_device_get_syspath(hid);
    if (syspath == nullptr)
        return std::nullopt;
    const auto bytes = ReadFileLimited(std::filesystem::path(syspath) / "report_descriptor", kMaxDescriptorSize);
    if (!bytes)
        return std::nullopt;
    return ParseReportDescriptor(*bytes);
}

bool UsesReportIds(const HidCapabilities& caps)
{
    const auto numbered = [](const HidValueCapability& v) { return v.ReportId != 0; };
    return std::any_of(caps.InputValues.begin(), caps.InputValues.end(), numbered)
        || std::any_of(caps.OutputValues.begin(), caps.OutputValues.end(), numbered);
}

} // namespace

struct HidrawController::Udev {
    UdevPtr context{udev_new()};
    UdevMonitorPtr monitor;
};

HidrawController::HidrawController(QObject* parent) : HidController(parent), udev_(std::make_unique<Udev>())
{
    if (!udev_->context)
        return;
    udev_->monitor.reset(udev_monitor_new_from_netlink(udev_->context.get(), "udev"));
    if (udev_->monitor) {
        udev_monitor_filter_add_match_subsystem_devtype(udev_->monitor.get(), "hidraw", nullptr);
        if (udev_monitor_enable_receiving(udev_->monitor.get()) == 0) {
            monitorNotifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(udev_->monitor.get()),
                                                                 QSocketNotifier::Read);
            connect(monitorNotifier_.get(), &QSocketNotifier::activated, this, &HidrawController::MonitorReadable);
        }
    }
    ScanDevices();
}

HidrawController::~HidrawController()
{
    // Reader threads end before their devices go.
    for (auto& d : devices_)
        d->Close();
}

void HidrawController::ScanDevices()
{
    UdevEnumeratePtr enumerate(udev_enumerate_new(udev_->context.get()));
    if (!enumerate)
        return;
    udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw");
    udev_enumerate_scan_devices(enumerate.get());
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        UdevDevicePtr device(udev_device_new_from_syspath(udev_->context.get(), udev_list_entry_get_name(entry)));
        if (device)
            AddDevice(device.get(), false);
    }
}

void HidrawController::MonitorReadable()
{
    UdevDevicePtr device(udev_monitor_receive_device(udev_->monitor.get()));
    if (!device)
        return;
    const char* action = udev_device_get_action(device.get());
    const char* syspath = udev_device_get_syspath(device.get());
    if (action == nullptr || syspath == nullptr)
        return;
    if (std::strcmp(action, "add") == 0)
        AddDevice(device.get(), true);
    else if (std::strcmp(action, "remove") == 0)
        RemoveDevice(syspath);
}

void HidrawController::AddDevice(udev_device* device, bool announce)
{
    const char* syspath = udev_device_get_syspath(device);
    const char* devnode = udev_device_get_devnode(device);
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);  // owned by `device`
    if (syspath == nullptr || devnode == nullptr || hid == nullptr)
        return;
    if (std::any_of(devices_.begin(), devices_.end(), [&](const auto& d) { return d->Syspath() == syspath; }))
        return;
    const auto identity = IdentityOf(hid);
    if (!identity)
        return;
    auto caps = CapabilitiesOf(hid).value_or(HidCapabilities{});
    devices_.push_back(std::make_unique<HidrawDevice>(nextSerial_++, syspath, devnode, identity->vendorId,
                                                      identity->productId, std::move(caps)));
    if (announce)
        emit DeviceArrived(devices_.back().get());
}

void HidrawController::RemoveDevice(const std::string& syspath)
{
    const auto it = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d->Syspath() == syspath; });
    if (it == devices_.end())
        return;
    std::unique_ptr<HidrawDevice> device = std::move(*it);
    devices_.erase(it);
    device->MarkUnplugged();
    emit DeviceRemoved(device.get());
    device->Close();
}

void HidrawController::Enumerate(const std::function<bool(HidDevice&)>& visit)
{
    std::vector<HidrawDevice*> snapshot;
    for (auto& d : devices_)
        snapshot.push_back(d.get());
    for (HidrawDevice* d : snapshot) {
        if (!visit(*d))
            return;
    }
}

HidDevice* HidrawController::CheckOut(const Predicate& predicate)
{
    for (auto& d : devices_) {
        if (d->CheckedOut() || !predicate(*d))
            continue;
        const std::uint64_t serial = d->Serial();
        // Reports and the reader's end reach the GUI thread as queued calls
        // that look the device up again, so a device gone meanwhile is safe.
        QPointer<HidrawController> self(this);
        const int error = d->Open(
            [self, serial](QByteArray report) {
                QMetaObject::invokeMethod(
                    self, [self, serial, report = std::move(report)] { if (self) self->DeliverReport(serial, report); },
                    Qt::QueuedConnection);
            },
            [self, serial] {
                QMetaObject::invokeMethod(
                    self, [self, serial] { if (self) self->ReaderStopped(serial); }, Qt::QueuedConnection);
            });
        if (error == 0)
            return d.get();
        ExplainOpenFailure(*d, error);
    }
    return nullptr;
}

void HidrawController::CheckIn(HidDevice* device)
{
    for (auto& d : devices_) {
        if (d.get() == device)
            d->Close();
    }
}

HidrawDevice* HidrawController::FindCheckedOut(std::uint64_t serial)
{
    for (auto& d : devices_) {
        if (d->Serial() == serial)
            return d->CheckedOut() ? d.get() : nullptr;
    }
    return nullptr;
}

void HidrawController::DeliverReport(std::uint64_t serial, QByteArray report)
{
    HidrawDevice* device = FindCheckedOut(serial);
    if (device == nullptr || report.isEmpty())
        return;
    if (UsesReportIds(device->Capabilities())) {
        const auto id = static_cast<quint8>(report.front());
        emit InputReport(device, id, report.mid(1));
    } else {
        emit InputReport(device, 0, report);
    }
}

void HidrawController::ReaderStopped(std::uint64_t serial)
{
    // The node failed under the reader: the device is gone even if udev has
    // not said so yet.
    if (HidrawDevice* device = FindCheckedOut(serial))
        RemoveDevice(device->Syspath());
}

void HidrawController::ExplainOpenFailure(const HidrawDevice& device, int error)
{
    if (!explained_.insert(device.Location()).second)
        return;
    if (error == EACCES || error == EPERM) {
        std::fprintf(stderr,
                     "halcyrix-mouse: cannot open %s (permission denied); install 70-halcyrix-mouse.rules into "
                     "/etc/udev/rules.d/ and replug the receiver\n",
                     device.Location().c_str());
    } else if (error == EBUSY) {
        std::fprintf(stderr, "halcyrix-mouse: %s is in use by another program\n", device.Location().c_str());
    } else {
        std::fprintf(stderr, "halcyrix-mouse: cannot open %s: %s\n", device.Location().c_str(), std::strerror(error));
    }
}

} // namespace halcyrix
