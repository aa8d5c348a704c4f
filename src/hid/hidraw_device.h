#pragma once

#include "hid/hid_controller.h"
#include "platform/unique_fd.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace halcyrix {

// One hidraw node. Opening it takes an exclusive advisory lock, so a second
// copy of the program cannot drive the same receiver, and starts a thread
// that reads input reports until the device is closed or disappears.
class HidrawDevice final : public HidDevice {
public:
    using ReportSink = std::function<void(QByteArray report)>;  // called on the reader thread
    using StopSink = std::function<void()>;                     // the device vanished under the reader

    HidrawDevice(std::uint64_t serial, std::string syspath, std::string devnode, std::uint16_t vendorId,
                 std::uint16_t productId, HidCapabilities caps);
    ~HidrawDevice() override;

    std::uint16_t VendorId() const override { return vendorId_; }
    std::uint16_t ProductId() const override { return productId_; }
    const HidCapabilities& Capabilities() const override { return caps_; }
    bool PluggedIn() const override { return plugged_; }
    bool CheckedOut() const override { return fd_.get() >= 0; }
    std::string Location() const override { return devnode_; }
    std::optional<std::size_t> WriteOutputReport(std::span<const std::uint8_t> report) override;

    // Opens the node; 0 on success, otherwise the errno that prevented it.
    int Open(ReportSink onReport, StopSink onStop);
    void Close();

    void MarkUnplugged() { plugged_ = false; }
    std::uint64_t Serial() const { return serial_; }
    const std::string& Syspath() const { return syspath_; }

private:
    void ReadReports(ReportSink onReport, StopSink onStop);

    std::uint64_t serial_;
    std::string syspath_;
    std::string devnode_;
    std::uint16_t vendorId_;
    std::uint16_t productId_;
    HidCapabilities caps_;
    bool plugged_ = true;
    UniqueFd fd_;
    UniqueFd wake_;  // eventfd that ends the reader
    std::thread reader_;
};

} // namespace halcyrix
