/*
 * Tracks the receiver through the HID controller. A device matches by vendor and product
 * identifiers, usage, report lengths and report ID 5. A matching device is checked out from the
 * controller, and checked back in when it is unplugged, on Stop or on destruction. Arrival,
 * freeing and enumeration all lead into HidCtrlArrival, which takes a device only while listening
 * and while no usable receiver is held. When a matching device cannot be checked out, the
 * controller's reason becomes the open problem. That problem is announced through
 * OpenProblemChanged and cleared once a receiver is taken or that device goes.
 */
#include "device/receiver_link.h"

#include <algorithm>

namespace halcyrix {

namespace {

constexpr std::uint16_t kReceiverUsagePage = 0xF1F2;
constexpr std::uint16_t kReceiverUsage = 0xF1F2;
constexpr std::size_t kReceiverInputLength = 6;   // report ID + 5 data bytes
constexpr std::size_t kReceiverOutputLength = 7;  // report ID + 6 command bytes
constexpr std::uint8_t kReceiverReportId = 5;

// True when any value capability belongs to the given report ID; an empty list never matches.
bool HasReport(const std::vector<HidValueCapability>& values, std::uint8_t reportId)
{
    return std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.ReportId == reportId; });
}

} // namespace

ReceiverLink::ReceiverLink(HidController& controller, ReceiverIdentity identity, QObject* parent)
    : QObject(parent), controller_(controller), identity_(identity)
{
    connect(&controller_, &HidController::DeviceArrived, this, &ReceiverLink::HidCtrlArrival);
    connect(&controller_, &HidController::DeviceRemoved, this, &ReceiverLink::HidCtrlDeviceUnplug);
    // A receiver another program held is taken as soon as it lets go.
    connect(&controller_, &HidController::DeviceFreed, this, &ReceiverLink::HidCtrlArrival);
}

ReceiverLink::~ReceiverLink()
{
    if (receiver_ != nullptr)
        controller_.CheckIn(receiver_);
}

bool ReceiverLink::IsReceiver(const HidDevice& device) const
{
    const HidCapabilities& caps = device.Capabilities();
    // Besides the identifiers, the usage, the report lengths and report 5 in both directions must
    // match before a device is taken.
    return device.PluggedIn() && device.VendorId() == identity_.Vid && device.ProductId() == identity_.Pid
        && caps.UsagePage == kReceiverUsagePage && caps.Usage == kReceiverUsage
        && caps.InputReportLength == kReceiverInputLength && caps.OutputReportLength == kReceiverOutputLength
        && HasReport(caps.InputValues, kReceiverReportId) && HasReport(caps.OutputValues, kReceiverReportId);
}

bool ReceiverLink::ReceiverPresent() const
{
    // A held device that was unplugged, or is no longer checked out, does not count as present.
    return receiver_ != nullptr && receiver_->PluggedIn() && receiver_->CheckedOut();
}

void ReceiverLink::Start()
{
    listening_ = true;
    if (ReceiverPresent())
        return;
    // A receiver still checked out but no longer usable goes back first, so
    // that it can be taken again once it is.
    if (receiver_ != nullptr) {
        controller_.CheckIn(receiver_);
        receiver_ = nullptr;
    }
    Enumerate();
}

void ReceiverLink::Stop()
{
    listening_ = false;
    SetOpenProblem(nullptr, {});
    if (receiver_ != nullptr)
        Release();
}

void ReceiverLink::Enumerate()
{
    controller_.Enumerate([this](HidDevice& device) { return HidCtrlEnumerate(device); });
}

bool ReceiverLink::HidCtrlEnumerate(HidDevice& device)
{
    // Returning false ends the enumeration: after Stop, or once a receiver is held, no further
    // devices are looked at.
    if (!listening_)
        return false;
    if (IsReceiver(device)) {
        HidCtrlArrival(&device);
        if (ReceiverPresent())
            return false;
    }
    return true;
}

void ReceiverLink::HidCtrlArrival(HidDevice* device)
{
    if (!listening_ || ReceiverPresent() || device == nullptr || !IsReceiver(*device))
        return;
    // The controller picks the device by the same test, so the device checked out need not be the
    // one that arrived.
    receiver_ = controller_.CheckOut([this](const HidDevice& d) { return IsReceiver(d); });
    if (!ReceiverPresent()) {
        if (receiver_ != nullptr)
            controller_.CheckIn(receiver_);
        receiver_ = nullptr;  // the controller has said why, once per device
        // The problem is recorded against the device that arrived, so that its unplugging can
        // clear the message.
        SetOpenProblem(device, device->OpenProblem());
        return;
    }
    SetOpenProblem(nullptr, {});
    emit Attached();
}

void ReceiverLink::HidCtrlDeviceUnplug(HidDevice* device)
{
    // This runs even when not listening, so a message about a removed device does not linger.
    if (device != nullptr && device == problemDevice_)
        SetOpenProblem(nullptr, {});
    if (!listening_ || device == nullptr || device != receiver_)
        return;
    // Once the held receiver is gone, the remaining devices are searched for another one.
    Release();
    Enumerate();
}

void ReceiverLink::SetOpenProblem(const HidDevice* device, std::string problem)
{
    // problemDevice_ is updated on every call, but OpenProblemChanged fires only when the text
    // differs, so a repeated failure does not emit again.
    problemDevice_ = problem.empty() ? nullptr : device;
    if (problem == openProblem_)
        return;
    openProblem_ = std::move(problem);
    emit OpenProblemChanged();
}

void ReceiverLink::Release()
{
    // Detached follows the check-in, so its handlers see no receiver held.
    controller_.CheckIn(receiver_);
    receiver_ = nullptr;
    emit Detached();
}

} // namespace halcyrix
