/*
 * Lists hidraw nodes through udev, with one HidrawNode per node and one HidrawDevice per top-level
 * collection of its report descriptor; a udev monitor adds and removes nodes as they come and go.
 * A node is opened when the first of its devices is checked out and closed when the last is
 * checked in. Its reports and the end of its reader come back to the GUI thread as queued calls
 * keyed by the node's serial, which look the node up again, so a node removed in between is
 * ignored. A node another program holds gets a HeldNodeWatch whose news, also queued, becomes
 * DeviceFreed for each of its devices not checked out.
 */
#include "hid/hidraw_controller.h"

#include "platform/file_io.h"
#include "platform/file_locks.h"
#include "hid/held_node_watch.h"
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

// Limit on the bytes read from a node's report_descriptor file.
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
    // The bus is parsed only to reach the two IDs after it; "0003:00001234:00005678" gives vendor
    // 0x1234 and product 0x5678, each truncated to 16 bits.
    if (id == nullptr || std::sscanf(id, "%x:%x:%x", &bus, &vendor, &product) != 3)
        return std::nullopt;
    return HidIdentity{static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product)};
}

std::optional<HidDescriptor> DescriptorOf(udev_device* hid)
{
    const char* syspath = udev_device_get_syspath(hid);
    if (syspath == nullptr)
        return std::nullopt;
    // Reads the descriptor from the hid parent's sysfs folder; an unreadable file yields nullopt.
    const auto bytes = ReadFileLimited(std::filesystem::path(syspath) / "report_descriptor", kMaxDescriptorSize);
    if (!bytes)
        return std::nullopt;
    // A descriptor that does not parse also yields nullopt; AddDevice falls back to
    // OneEmptyCollection.
    return ParseReportDescriptor(*bytes);
}

// A node whose descriptor cannot be read is still listed, as one device
// that matches nothing.
HidDescriptor OneEmptyCollection() { return HidDescriptor{{HidCapabilities{}}, false}; }

} // namespace

// Keeps the udev context and monitor out of the header; the monitor is created from the context.
struct HidrawController::Udev {
    UdevPtr context{udev_new()};
    UdevMonitorPtr monitor;
};

HidrawController::HidrawController(QObject* parent) : HidController(parent), udev_(std::make_unique<Udev>())
{
    // Without a udev context nothing is listed and no monitor runs.
    if (!udev_->context)
        return;
    // When the monitor cannot be set up or enabled, the initial scan still runs but later arrivals
    // and removals are not seen.
    udev_->monitor.reset(udev_monitor_new_from_netlink(udev_->context.get(), "udev"));
    if (udev_->monitor) {
        udev_monitor_filter_add_match_subsystem_devtype(udev_->monitor.get(), "hidraw", nullptr);
        if (udev_monitor_enable_receiving(udev_->monitor.get()) == 0) {
            monitorNotifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(udev_->monitor.get()),
                                                                 QSocketNotifier::Read);
            connect(monitorNotifier_.get(), &QSocketNotifier::activated, this, &HidrawController::MonitorReadable);
        }
    }
    // Scanning after the monitor is enabled means a node appearing meanwhile is not missed; if it
    // reaches both, AddDevice skips the syspath already listed.
    ScanDevices();
}

// Each node is closed explicitly before the member containers destroy nodes and devices.
HidrawController::~HidrawController()
{
    // Reader threads end before their devices go.
    for (auto& node : nodes_)
        node->Close();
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
        // Scanned devices are listed without DeviceArrived; only monitor additions are announced.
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
    // Actions other than add and remove are ignored.
    if (std::strcmp(action, "add") == 0)
        AddDevice(device.get(), true);
    else if (std::strcmp(action, "remove") == 0)
        RemoveNode(syspath);
}

void HidrawController::AddDevice(udev_device* device, bool announce)
{
    const char* syspath = udev_device_get_syspath(device);
    const char* devnode = udev_device_get_devnode(device);
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);  // owned by `device`
    if (syspath == nullptr || devnode == nullptr || hid == nullptr)
        return;
    // A syspath already listed is not added twice.
    if (std::any_of(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n->Syspath() == syspath; }))
        return;
    const auto identity = IdentityOf(hid);
    // A node without a readable HID_ID is not listed at all.
    if (!identity)
        return;
    // Serials only increase, so a queued call keyed by a removed node's serial can never match a
    // later node.
    auto node = std::make_unique<HidrawNode>(nextSerial_++, syspath, devnode, identity->vendorId, identity->productId,
                                             DescriptorOf(hid).value_or(OneEmptyCollection()));
    // Device c stands for collection c of the descriptor; a node always has at least one
    // collection.
    for (std::size_t c = 0; c < node->Descriptor().Collections.size(); ++c)
        devices_.push_back(std::make_unique<HidrawDevice>(*node, c));
    const std::uint64_t serial = node->Serial();
    nodes_.push_back(std::move(node));
    // Announced from the event loop, not from inside the monitor's handler:
    // a listener opens the node at once and may run an event loop of its own.
    if (announce)
        QMetaObject::invokeMethod(this, [this, serial] { AnnounceNode(serial); }, Qt::QueuedConnection);
}

void HidrawController::AnnounceNode(std::uint64_t serial)
{
    const auto node = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n->Serial() == serial; });
    if (node == nodes_.end())
        return;
    std::vector<HidrawDevice*> arrived;
    for (auto& d : devices_) {
        // Collected first, since a listener of DeviceArrived may change devices_.
        if (&d->Node() == node->get())
            arrived.push_back(d.get());
    }
    // A listener may make devices go: each is looked up again first.
    for (HidrawDevice* d : arrived) {
        if (std::any_of(devices_.begin(), devices_.end(), [d](const auto& x) { return x.get() == d; }))
            emit DeviceArrived(d);
    }
}

// Order: the node leaves the lists and loses its watch, is marked unplugged, its devices are taken
// out and reported removed while still alive, then the node is closed; everything taken is
// destroyed on return.
void HidrawController::RemoveNode(const std::string& syspath)
{
    const auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n->Syspath() == syspath; });
    if (it == nodes_.end())
        return;
    std::unique_ptr<HidrawNode> node = std::move(*it);
    nodes_.erase(it);
    heldNodes_.erase(node->Serial());
    node->MarkUnplugged();
    const auto gone = TakeDevices(devices_, [&](const HidrawDevice& d) { return &d.Node() == node.get(); });
    for (const auto& d : gone)
        emit DeviceRemoved(d.get());
    node->Close();
}

void HidrawController::Enumerate(const std::function<bool(HidDevice&)>& visit) { VisitSnapshot(devices_, visit); }

// Goes through devices in list order; when opening a device's node fails, the failure is explained
// and the next matching device is tried.
HidDevice* HidrawController::CheckOut(const Predicate& predicate)
{
    for (auto& d : devices_) {
        if (d->CheckedOut() || !predicate(*d))
            continue;
        HidrawNode& node = d->Node();
        if (!node.IsOpen()) {
            if (const int error = OpenNode(node); error != 0) {
                ExplainOpenFailure(node, error);
                continue;
            }
            // The node is now open here, so a watch for another program's hold is dropped.
            heldNodes_.erase(node.Serial());
            // The node's own descriptor may say otherwise than udev's copy.
            if (!predicate(*d)) {
                // The node is closed again only when no other device on it was checked out, which
                // this branch guarantees since the node was closed before.
                node.Close();
                continue;
            }
        }
        // A successful check-out clears any problem left from an earlier failed open.
        node.SetOpenProblem({});
        d->SetCheckedOut(true);
        return d.get();
    }
    return nullptr;
}

// Returns 0 when the node opened, otherwise an errno value that ExplainOpenFailure interprets.
int HidrawController::OpenNode(HidrawNode& node)
{
    const std::uint64_t serial = node.Serial();
    // Reports and the reader's end reach the GUI thread as queued calls
    // that look the node up again, so a node gone meanwhile is safe.
    QPointer<HidrawController> self(this);
    // QPointer lets the queued lambdas check that the controller still exists before calling into
    // it.
    return node.Open(
        [self, serial](QByteArray report) {
            QMetaObject::invokeMethod(
                self, [self, serial, report = std::move(report)] { if (self) self->DeliverReport(serial, report); },
                Qt::QueuedConnection);
        },
        [self, serial] {
            QMetaObject::invokeMethod(self, [self, serial] { if (self) self->ReaderStopped(serial); },
                                      Qt::QueuedConnection);
        });
}

// An unknown device, or one not checked out, is ignored; the node closes only when none of its
// other devices is still checked out.
void HidrawController::CheckIn(HidDevice* device)
{
    const auto it = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.get() == device; });
    if (it == devices_.end() || !(*it)->CheckedOut())
        return;
    (*it)->SetCheckedOut(false);
    HidrawNode& node = (*it)->Node();
    const bool stillUsed = std::any_of(devices_.begin(), devices_.end(),
                                       [&](const auto& d) { return &d->Node() == &node && d->CheckedOut(); });
    if (!stillUsed)
        node.Close();
}

// A listed but closed node also gives nullptr, so reports queued before a check-in are dropped.
HidrawNode* HidrawController::FindOpenNode(std::uint64_t serial)
{
    for (auto& node : nodes_) {
        if (node->Serial() == serial)
            return node->IsOpen() ? node.get() : nullptr;
    }
    return nullptr;
}

void HidrawController::DeliverReport(std::uint64_t serial, QByteArray report)
{
    HidrawNode* node = FindOpenNode(serial);
    if (node == nullptr || report.isEmpty())
        return;
    // With numbered reports the first byte is the ID and is removed: bytes 02 10 20 become ID 2
    // with data 10 20; otherwise the ID is 0 and the report passes whole.
    quint8 id = 0;
    if (node->Descriptor().NumberedReports) {
        id = static_cast<quint8>(report.front());
        report.remove(0, 1);
    }
    // A report ID belongs to one collection.
    for (auto& d : devices_) {
        // The report goes only to a checked-out device whose collection lists that ID; if none is
        // checked out, it is dropped.
        if (&d->Node() == node && d->CheckedOut() && d->Capabilities().HasInputReport(id)) {
            emit InputReport(d.get(), id, report);
            return;
        }
    }
}

void HidrawController::ReaderStopped(std::uint64_t serial)
{
    // The node failed under the reader: its devices are gone even if udev
    // has not said so yet.
    if (HidrawNode* node = FindOpenNode(serial))
        RemoveNode(node->Syspath());
}

void HidrawController::ExplainOpenFailure(HidrawNode& node, int error)
{
    // The problem text is set on every failure, for OpenProblem; the stderr message below is
    // printed once per device node.
    if (error == EBUSY) {
        const auto holder = LockHolder(node.Devnode());
        node.SetOpenProblem("it is in use by " + (holder ? DescribeProcess(*holder) : std::string("another program")));
        WatchHeldNode(node);
    } else if (error == EACCES || error == EPERM) {
        node.SetOpenProblem("permission denied; install the udev rule 70-halcyrix-mouse.rules");
    } else {
        node.SetOpenProblem(std::strerror(error));
    }
    // insert reports false when this node was already explained.
    if (!explained_.insert(node.Devnode()).second)
        return;
    const char* program = program_invocation_short_name;
    if (error == EACCES || error == EPERM) {
        std::fprintf(stderr,
                     "%s: cannot open %s (permission denied); install 70-halcyrix-mouse.rules into "
                     "/etc/udev/rules.d/ and replug the receiver\n",
                     program, node.Devnode().c_str());
    } else if (error == EBUSY) {
        // Said the same by a one-shot command, which ends rather than waits.
        std::fprintf(stderr, "%s: %s: %s\n", program, node.Devnode().c_str(), node.OpenProblem().c_str());
    } else {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", program, node.Devnode().c_str(), std::strerror(error));
    }
}

void HidrawController::WatchHeldNode(HidrawNode& node)
{
    const std::uint64_t serial = node.Serial();
    // At most one watch per node; a repeated EBUSY keeps the existing one.
    if (heldNodes_.count(serial) != 0)
        return;
    // Queued: the watch is not deleted from inside its own handler when the
    // node is taken.
    heldNodes_[serial] = std::make_unique<HeldNodeWatch>(node.Devnode(), [this, serial] {
        QMetaObject::invokeMethod(this, [this, serial] { NodeMayBeFree(serial); }, Qt::QueuedConnection);
    });
}

// Nothing happens if the node has gone, has been opened by this program, or has lost its watch
// meanwhile; the watch is kept, so a later close can report again.
void HidrawController::NodeMayBeFree(std::uint64_t serial)
{
    const auto node = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n->Serial() == serial; });
    if (node == nodes_.end() || (*node)->IsOpen() || heldNodes_.count(serial) == 0)
        return;
    std::vector<HidrawDevice*> freed;
    // Collected first, since a listener of DeviceFreed may check devices out or make them go.
    for (auto& d : devices_) {
        if (&d->Node() == node->get())
            freed.push_back(d.get());
    }
    // A listener may take the node or make devices go: each is looked up again first.
    for (HidrawDevice* d : freed) {
        if (std::any_of(devices_.begin(), devices_.end(), [d](const auto& x) { return x.get() == d; })
            && !d->CheckedOut())
            emit DeviceFreed(d);
    }
}

} // namespace halcyrix
