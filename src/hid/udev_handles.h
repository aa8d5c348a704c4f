/*
 * Wraps libudev's reference-counted objects in std::unique_ptr aliases that share one deleter;
 * overload resolution picks the matching unref call for each pointer type, so every owning handle
 * drops exactly one reference when destroyed.
 */
#pragma once

#include <libudev.h>

#include <memory>

namespace halcyrix {

// Owning handles for libudev objects; each releases its reference once.
struct UdevDeleter {
    void operator()(udev* p) const { udev_unref(p); }
    void operator()(udev_device* p) const { udev_device_unref(p); }
    void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
    void operator()(udev_monitor* p) const { udev_monitor_unref(p); }
};

using UdevPtr = std::unique_ptr<udev, UdevDeleter>;
using UdevDevicePtr = std::unique_ptr<udev_device, UdevDeleter>;
using UdevEnumeratePtr = std::unique_ptr<udev_enumerate, UdevDeleter>;
using UdevMonitorPtr = std::unique_ptr<udev_monitor, UdevDeleter>;

} // namespace halcyrix
