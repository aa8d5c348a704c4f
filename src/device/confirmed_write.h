#pragma once

#include "device/profile_writer.h"

#include <cstdint>
#include <functional>

class QObject;

namespace halcyrix {

class DeviceLink;

// How a write and the wait for the mouse to confirm it ended.
enum class ConfirmedWriteEnd : std::uint8_t {
    Confirmed,    // the configuration confirmed and the final mode (the report rate) acknowledged
    WriteFailed,  // the buttons or the first pass of mode and levels ended with Result
    PassFailed,   // a later pass ended with Result: a resend, or with Final the report rate's
    TimedOut,     // every command so far acknowledged, but no confirmation in time
    Unplugged,    // the receiver went while no command was outstanding
};

struct ConfirmedWrite {
    ConfirmedWriteEnd End = ConfirmedWriteEnd::Confirmed;
    SendResult Result = SendResult::Acknowledged;
    bool Final = false;

    bool operator==(const ConfirmedWrite&) const = default;
};

// What the time running out means while the write itself is still being sent.
enum class DeadlineInWrite : std::uint8_t {
    // Told then: for a command that ends with its answer.
    EndsTheWait,
    // Told once the write ends (each of its commands has a deadline of its
    // own), so that a caller holding the interface locked holds it as long as
    // the writer runs, and a command not acknowledged is told as such.
    AwaitsTheWrite,
};

// Runs the write that `start` begins (it hands the write this wait's Done)
// and waits until the mouse has confirmed the configuration and acknowledged
// the final mode, a command fails, the receiver goes, or `timeoutMs` have
// passed since the call. `written` runs once the write is acknowledged, then
// `done` once with how it ended; either may run before the call returns, and
// neither once `context` is gone.
void WriteAndConfirm(DeviceLink& device, QObject& context, int timeoutMs, DeadlineInWrite deadline,
                     const std::function<void(ProfileWriter::Done)>& start, std::function<void()> written,
                     std::function<void(const ConfirmedWrite&)> done);

} // namespace halcyrix
