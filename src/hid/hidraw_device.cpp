/*
 * Opens a hidraw node under an exclusive non-blocking flock, checks that its vendor and product
 * still match, and starts a thread that reads reports. The reader polls both the node and an
 * eventfd. Close writes to the eventfd and joins the thread before it releases both descriptors.
 * Reports reach onReport on the reader thread. onStop runs only when the node fails or vanishes,
 * not after Close. HidrawDevice is one collection of a shared node and writes through it only
 * while checked out.
 */
#include "hid/hidraw_device.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>

namespace halcyrix {

namespace {

// Larger than any report a HID device may send.
constexpr std::size_t kMaxReportSize = 4096;

} // namespace

HidrawNode::HidrawNode(std::uint64_t serial, std::string syspath, std::string devnode, std::uint16_t vendorId,
                       std::uint16_t productId, HidDescriptor descriptor)
    : serial_(serial), syspath_(std::move(syspath)), devnode_(std::move(devnode)), vendorId_(vendorId),
      productId_(productId), descriptor_(std::move(descriptor))
{
}

HidrawNode::~HidrawNode() { Close(); }

int HidrawNode::Open(ReportSink onReport, StopSink onStop)
{
    UniqueFd fd(::open(devnode_.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd)
        return errno;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? EBUSY : errno;

    // The node must still be the device udev described.
    hidraw_devinfo info{};
    if (::ioctl(fd.get(), HIDIOCGRAWINFO, &info) != 0)
        return errno;
    // hidraw_devinfo holds signed 16-bit ids, so a vendor such as 0x8086 reads as negative until
    // it is cast back.
    if (static_cast<std::uint16_t>(info.vendor) != vendorId_ || static_cast<std::uint16_t>(info.product) != productId_)
        return ENODEV;

    // Prefer the descriptor the node itself reports.
    int size = 0;
    // The value array of hidraw_report_descriptor holds HID_MAX_DESCRIPTOR_SIZE bytes, so a larger
    // reported size is not requested.
    if (::ioctl(fd.get(), HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        hidraw_report_descriptor descriptor{};
        descriptor.size = static_cast<__u32>(size);
        if (::ioctl(fd.get(), HIDIOCGRDESC, &descriptor) == 0) {
            auto parsed = ParseReportDescriptor(std::span<const std::uint8_t>(descriptor.value, descriptor.size));
            // The collections are devices already handed out: keep their number.
            if (parsed && parsed->Collections.size() == descriptor_.Collections.size())
                descriptor_ = std::move(*parsed);
        }
    }

    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake)
        return errno;
    // The members are set only after every check passes, so a failed Open leaves IsOpen false.
    // They must be set before the thread starts, because the reader uses them.
    fd_ = std::move(fd);
    wake_ = std::move(wake);
    reader_ = std::thread(&HidrawNode::ReadReports, this, std::move(onReport), std::move(onStop));
    return 0;
}

void HidrawNode::Close()
{
    if (reader_.joinable()) {
        // Adding to the eventfd counter wakes the reader's poll, and the reader returns without
        // calling onStop.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
        reader_.join();
    }
    fd_.reset();
    wake_.reset();
}

std::optional<std::size_t> HidrawNode::Write(std::span<const std::uint8_t> report)
{
    if (!fd_)
        return std::nullopt;
    ssize_t n;
    do {
        n = ::write(fd_.get(), report.data(), report.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return std::nullopt;
    return static_cast<std::size_t>(n);
}

void HidrawNode::ReadReports(ReportSink onReport, StopSink onStop)
{
    std::array<std::uint8_t, kMaxReportSize> buffer{};
    for (;;) {
        pollfd fds[2] = {{fd_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // The wake is checked first, so Close ends the reader even while reports are waiting.
        if (fds[1].revents != 0)
            return;  // closed by the program
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            break;
        const ssize_t n = ::read(fd_.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break;  // ENODEV: the device is gone
        }
        if (n > 0)
            onReport(QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(n)));
    }
    onStop();
}

HidrawDevice::HidrawDevice(HidrawNode& node, std::size_t collection) : node_(node), collection_(collection) {}

const HidCapabilities& HidrawDevice::Capabilities() const { return node_.Descriptor().Collections.at(collection_); }

std::string HidrawDevice::Location() const
{
    if (node_.Descriptor().Collections.size() <= 1)
        return node_.Devnode();
    // For example, the second collection of a two-collection node gives "<devnode> #2".
    return node_.Devnode() + " #" + std::to_string(collection_ + 1);
}

std::optional<std::size_t> HidrawDevice::WriteOutputReport(std::span<const std::uint8_t> report)
{
    if (!checkedOut_)
        return std::nullopt;
    return node_.Write(report);
}

} // namespace halcyrix
