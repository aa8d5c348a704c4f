#pragma once

#include <cstdint>
#include <span>

namespace halcyrix::test {

// Hostile input for the places the desktop reports the active window.

// The arguments of a call to the object the KWin script calls: each value a
// type byte and its payload, values split at 0xFF.
void FuzzKWinCall(std::span<const std::uint8_t> bytes);
// A wlroots compositor's toplevel events, three bytes each: the event, the
// window, its value (app id length, or the state entry).
void FuzzToplevelEvents(std::span<const std::uint8_t> bytes);

} // namespace halcyrix::test
