#pragma once

#include "device/battery_indicator.h"
#include "device/command_channel.h"
#include "device/profile_writer.h"
#include "device/receiver_link.h"

#include <cstdint>
#include <functional>

namespace halcyrix {

class HidController;

// The device link as one piece: the held receiver, the command channel, the
// profile writer and the battery state, wired to each other. The program,
// the command-line companion and the tests build it the same way.
class DeviceLink {
public:
    // Takes a CPI level the mouse reported before the writer compares it
    // with the applied profile (the program remembers it and may change the
    // profile); returns nothing.
    using CpiLevelTaker = std::function<void(std::uint8_t level)>;

    DeviceLink(HidController& controller, ReceiverIdentity identity, BatteryThresholds battery, ProfileSource profile,
               CommandTimings timings = {});

    ReceiverLink& Link() { return link_; }
    CommandChannel& Channel() { return channel_; }
    ProfileWriter& Writer() { return writer_; }
    BatteryIndicator& Battery() { return battery_; }

    void SetCpiLevelTaker(CpiLevelTaker taker) { takeCpiLevel_ = std::move(taker); }

    // Starts listening for the receiver (and takes one that is present).
    void Start() { link_.Start(); }
    // The program is ending: the outstanding command ends, nothing more is
    // sent, the receiver is checked in.
    void Stop();

private:
    void CpiLevelReported(std::uint8_t level);

    ReceiverLink link_;
    CommandChannel channel_;
    ProfileWriter writer_;
    BatteryIndicator battery_;
    CpiLevelTaker takeCpiLevel_;
};

} // namespace halcyrix
