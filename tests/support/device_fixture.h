#pragma once

#include "app/app_state.h"
#include "device/battery_indicator.h"
#include "device/command_channel.h"
#include "device/desktop_mouse_settings.h"
#include "device/profile_writer.h"
#include "device/receiver_link.h"
#include "support/temp_dir.h"
#include "virtualmouse/in_process_hid_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace halcyrix::test {

// Records how the interface was locked and unlocked.
class RecordingLock : public InterfaceLock {
public:
    void LockInterface(bool enable) override { calls.push_back(enable); }
    std::vector<bool> calls;
};

// A desktop whose settings the test controls and observes.
class FakeDesktop : public DesktopMouseSettings {
public:
    std::optional<int> WheelScrollLines() override { return wheel; }
    bool SetWheelScrollLines(int lines) override
    {
        wheelWrites.push_back(lines);
        wheel = lines;
        return true;
    }
    std::optional<int> MouseTrails() override { return trails; }
    bool SetMouseTrails(int length) override
    {
        trailWrites.push_back(length);
        trails = length;
        return true;
    }

    std::optional<int> wheel = 3;
    std::optional<int> trails = 0;
    std::vector<int> wheelWrites;
    std::vector<int> trailWrites;
};

// The whole device link on an in-process controller, with fresh application
// state in a temporary folder and short timeouts.
class DeviceFixture : public testing::Test {
protected:
    explicit DeviceFixture(CommandTimings timings = {400, 5});

    // Plugs a matching receiver (ack latency 0) and lets it attach.
    VirtualReceiver& PlugReceiver();
    // Processes events for a while (timers, queued reports).
    static void Pump(int milliseconds);

    const std::vector<DeviceCommand>& Received(VirtualReceiver& r) const { return r.Firmware().ReceivedCommands(); }

    TempDir dir;
    AppState state;
    InProcessHidController controller;
    RecordingLock lock;
    FakeDesktop desktop;
    std::unique_ptr<ReceiverLink> link;
    std::unique_ptr<CommandChannel> channel;
    std::unique_ptr<BatteryIndicator> battery;
    std::unique_ptr<ProfileWriter> writer;
};

} // namespace halcyrix::test
