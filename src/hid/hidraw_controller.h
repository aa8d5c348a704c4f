#pragma once

#include "hid/hid_controller.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QSocketNotifier;
struct udev_device;

namespace halcyrix {

class HeldNodeWatch;
class HidrawDevice;
class HidrawNode;

// HID devices of the kernel's hidraw interface: listed and watched through
// udev, opened and read through their device nodes. Each top-level collection
// of a node is a device of its own; its input reports are told apart by
// their report ID. Reports are read on one thread per open node and
// delivered on the GUI thread.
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
    void AnnounceNode(std::uint64_t serial);
    void RemoveNode(const std::string& syspath);
    int OpenNode(HidrawNode& node);
    // Reports and the reader's end are matched to a node by serial: the node
    // may have gone before they reach the GUI thread.
    HidrawNode* FindOpenNode(std::uint64_t serial);
    void DeliverReport(std::uint64_t serial, QByteArray report);
    void ReaderStopped(std::uint64_t serial);
    void ExplainOpenFailure(HidrawNode& node, int error);
    void WatchHeldNode(HidrawNode& node);
    // Another program let go of the node it held: its devices may be taken.
    void NodeMayBeFree(std::uint64_t serial);

    struct Udev;
    std::unique_ptr<Udev> udev_;
    std::unique_ptr<QSocketNotifier> monitorNotifier_;
    std::vector<std::unique_ptr<HidrawNode>> nodes_;
    std::vector<std::unique_ptr<HidrawDevice>> devices_;  // the collections of the nodes, in node order
    // Nodes another program holds, by serial, watched until they are taken or go.
    std::map<std::uint64_t, std::unique_ptr<HeldNodeWatch>> heldNodes_;
    std::set<std::string> explained_;  // device nodes whose open failure was reported
    std::uint64_t nextSerial_ = 1;
};

} // namespace halcyrix
