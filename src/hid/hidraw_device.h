#pragma once

#include "hid/hid_controller.h"
#include "platform/unique_fd.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace halcyrix {

// One hidraw node. Opening it takes an exclusive advisory lock, so a second
// copy of the program cannot drive the same receiver, and starts a thread
// that reads input reports until the node is closed or disappears.
class HidrawNode {
public:
    using ReportSink = std::function<void(QByteArray report)>;  // called on the reader thread
    using StopSink = std::function<void()>;                     // the node vanished under the reader

    HidrawNode(std::uint64_t serial, std::string syspath, std::string devnode, std::uint16_t vendorId,
               std::uint16_t productId, HidDescriptor descriptor);
    ~HidrawNode();
    HidrawNode(const HidrawNode&) = delete;
    HidrawNode& operator=(const HidrawNode&) = delete;

    // Opens the node; 0 on success, otherwise the errno that prevented it.
    // The descriptor is read again from the node itself.
    int Open(ReportSink onReport, StopSink onStop);
    void Close();
    bool IsOpen() const { return fd_.get() >= 0; }
    std::optional<std::size_t> Write(std::span<const std::uint8_t> report);

    std::uint64_t Serial() const { return serial_; }
    const std::string& Syspath() const { return syspath_; }
    const std::string& Devnode() const { return devnode_; }
    std::uint16_t VendorId() const { return vendorId_; }
    std::uint16_t ProductId() const { return productId_; }
    const HidDescriptor& Descriptor() const { return descriptor_; }
    bool PluggedIn() const { return plugged_; }
    void MarkUnplugged() { plugged_ = false; }
    const std::string& OpenProblem() const { return openProblem_; }
    void SetOpenProblem(std::string problem) { openProblem_ = std::move(problem); }

private:
    void ReadReports(ReportSink onReport, StopSink onStop);

    std::uint64_t serial_;
    std::string syspath_;
    std::string devnode_;
    std::uint16_t vendorId_;
    std::uint16_t productId_;
    HidDescriptor descriptor_;
    bool plugged_ = true;
    std::string openProblem_;
    UniqueFd fd_;
    UniqueFd wake_;  // eventfd that ends the reader
    std::thread reader_;
};

// One top-level collection of a hidraw node: a device in the link's sense.
// The collections of a node share its file; each is checked out on its own.
class HidrawDevice final : public HidDevice {
public:
    HidrawDevice(HidrawNode& node, std::size_t collection);

    std::uint16_t VendorId() const override { return node_.VendorId(); }
    std::uint16_t ProductId() const override { return node_.ProductId(); }
    const HidCapabilities& Capabilities() const override;
    bool PluggedIn() const override { return node_.PluggedIn(); }
    bool CheckedOut() const override { return checkedOut_; }
    std::string Location() const override;
    std::string OpenProblem() const override { return node_.OpenProblem(); }
    std::optional<std::size_t> WriteOutputReport(std::span<const std::uint8_t> report) override;

    HidrawNode& Node() const { return node_; }
    void SetCheckedOut(bool checkedOut) { checkedOut_ = checkedOut; }

private:
    HidrawNode& node_;
    std::size_t collection_;
    bool checkedOut_ = false;
};

} // namespace halcyrix
