#pragma once

#include "device/send_result.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace halcyrix {

// How a script's use of a profile ended, whoever applied it: the running
// copy, which answers it over the instance socket, or halcyrix-mousectl
// itself. The outcomes that follow a write (NotSaved, NotWritten,
// NotConfirmed, Unplugged) come after the Apply sequence, which has already
// made the profile the current one.
enum class UseOutcome : std::uint8_t {
    Applied = 0,       // every command acknowledged, the configuration confirmed, saved
    NotSaved = 1,      // taken and confirmed by the mouse, but the settings or profiles could not be saved
    NotWritten = 2,    // a command failed (UseAnswer::Reason says why)
    NoReceiver = 3,    // the receiver is not plugged in: nothing was done
    Busy = 4,          // a dialog is open or a profile is being written: nothing was done
    Unreadable = 5,    // the profile's file cannot be read: nothing was written
    NotConfirmed = 6,  // every command acknowledged, but the mouse did not confirm in time
    Unplugged = 7,     // the receiver went during the write
};

struct UseAnswer {
    UseOutcome Outcome = UseOutcome::NotWritten;
    // NotWritten: the failure of the command that was not taken.
    SendResult Reason = SendResult::Acknowledged;
    // The settings (CurrentProfile) and the profiles were saved; false with
    // NotSaved, and with a write that failed after a save that failed too.
    bool Saved = true;
    // The profile's file was missing or damaged: the factory profile was put
    // in its place and applied.
    bool FactoryProfile = false;

    bool operator==(const UseAnswer&) const = default;
};

// An answer is the outcome in one byte (all that copies before the other
// bytes send, and all that older commands read), then the reason and a byte
// of flags (1: not saved, 2: the factory profile).
inline constexpr int kUseAnswerSize = 3;
// How long the sender waits for the answer after the echo, and the running
// copy keeps the connection open for it; longer than a write and its wait
// for the confirmation take.
inline constexpr int kUseAnswerTimeoutMs = 30000;

QByteArray EncodeUseAnswer(const UseAnswer& answer);
// The answer `bytes` hold: a known outcome alone, or with a known reason and
// known flags; nullopt for anything else.
std::optional<UseAnswer> ParseUseAnswer(const QByteArray& bytes);

} // namespace halcyrix
