#pragma once

#include "device/desktop_mouse_settings.h"
#include "device/device_link.h"
#include "state/app_state.h"
#include "state/apply_profile.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "virtualmouse/in_process_hid_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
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

// Starts an asynchronous operation and waits (with a deadline) for the result
// it hands to its completion; nullopt when none came in time.
template <typename Result>
std::optional<Result> Await(const std::function<void(std::function<void(Result)>)>& start, int ms = 3000)
{
    std::optional<Result> result;
    start([&result](Result r) { result = r; });
    PumpUntil([&] { return result.has_value(); }, ms);
    return result;
}

// The whole device link on an in-process controller, with fresh application
// state in a temporary folder and short timeouts; the link is started.
class DeviceFixture : public testing::Test {
protected:
    explicit DeviceFixture(CommandTimings timings = {400, 5});

    // Plugs a matching receiver (ack latency 0) and lets it attach.
    VirtualReceiver& PlugReceiver();
    // Processes events for a while (timers, queued reports).
    static void Pump(int milliseconds);

    // One command, waited for.
    std::optional<SendResult> Send(const DeviceCommand& command);
    // A write of the applied profile, waited for.
    std::optional<SendResult> Write();
    std::optional<SendResult> WriteModeAndLevels(bool final);
    // The program's Apply, waited for.
    std::optional<ApplyOutcome> Apply();

    const std::vector<DeviceCommand>& Received(VirtualReceiver& r) const { return r.Firmware().ReceivedCommands(); }

    TempDir dir;
    AppState state;
    InProcessHidController controller;
    RecordingLock lock;
    FakeDesktop desktop;
    std::unique_ptr<DeviceLink> device;
    ReceiverLink* link = nullptr;
    CommandChannel* channel = nullptr;
    ProfileWriter* writer = nullptr;
    BatteryIndicator* battery = nullptr;
};

} // namespace halcyrix::test
