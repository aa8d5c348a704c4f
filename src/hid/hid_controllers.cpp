/*
 * Combines several HID controllers into one: each call is passed to the parts in the order they
 * were given, and each part's four signals are re-emitted as the composite's own, carrying the
 * part's device pointers unchanged. The system controller is always built with a hidraw part
 * first; a socket part follows only when the virtual-device folder variable is set and the folder
 * passes the private-folder check.
 */
#include "hid/hid_controllers.h"

#include "hid/hidraw_controller.h"
#include "hid/socket_hid_controller.h"
#include "platform/private_folder.h"
#include "hid/virtual_device_protocol.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace halcyrix {

CompositeHidController::CompositeHidController(std::vector<std::unique_ptr<HidController>> parts, QObject* parent)
    : HidController(parent), parts_(std::move(parts))
{
    // Signal-to-signal connections re-emit at once, so listeners receive the same device pointer
    // the part uses and can hand it back to CheckIn.
    for (auto& part : parts_) {
        connect(part.get(), &HidController::DeviceArrived, this, &HidController::DeviceArrived);
        connect(part.get(), &HidController::DeviceRemoved, this, &HidController::DeviceRemoved);
        connect(part.get(), &HidController::DeviceFreed, this, &HidController::DeviceFreed);
        connect(part.get(), &HidController::InputReport, this, &HidController::InputReport);
    }
}

void CompositeHidController::Enumerate(const std::function<bool(HidDevice&)>& visit)
{
    bool goOn = true;
    for (auto& part : parts_) {
        // goOn records the visitor's last answer, so a false inside one part also stops the parts
        // after it.
        part->Enumerate([&](HidDevice& device) { return goOn = visit(device); });
        if (!goOn)
            return;
    }
}

HidDevice* CompositeHidController::CheckOut(const Predicate& predicate)
{
    // The first part that yields a device wins, so a matching hidraw device is taken before any
    // virtual one.
    for (auto& part : parts_) {
        if (HidDevice* device = part->CheckOut(predicate))
            return device;
    }
    return nullptr;
}

void CompositeHidController::CheckIn(HidDevice* device)
{
    // The composite does not track which part owns a device; HidrawController's CheckIn returns at
    // once for a device it does not list.
    for (auto& part : parts_)
        part->CheckIn(device);
}

void CompositeHidController::AwaitPendingDevices(QDeadlineTimer deadline)
{
    // Every part gets the same deadline, so the parts wait in turn and the whole call ends by that
    // deadline.
    for (auto& part : parts_)
        part->AwaitPendingDevices(deadline);
}

std::unique_ptr<HidController> MakeSystemHidController()
{
    std::vector<std::unique_ptr<HidController>> parts;
    parts.push_back(std::make_unique<HidrawController>());
    const char* folder = std::getenv(kVirtualDeviceDirVariable);
    if (folder != nullptr && folder[0] != '\0') {
        // A folder that does not exist yet has no devices; one that exists
        // must be the user's own.
        std::error_code ec;
        // The check runs when the folder exists or the path is relative; a missing absolute path
        // such as /run/x skips it, leaves problem empty and still adds the socket controller.
        const std::string problem =
            std::filesystem::exists(folder, ec) || folder[0] != '/' ? CheckPrivateFolder(folder, false) : "";
        if (problem.empty())
            parts.push_back(std::make_unique<SocketHidController>(QString::fromLocal8Bit(folder)));
        else
            std::fprintf(stderr, "%s: %s; %s is ignored\n", program_invocation_short_name, problem.c_str(),
                         kVirtualDeviceDirVariable);
    }
    return std::make_unique<CompositeHidController>(std::move(parts));
}

} // namespace halcyrix
