#pragma once

#include <cstdint>
#include <span>

namespace halcyrix::test {

// Hostile bytes for the places the mouse and virtual devices reach.

// Both ends of the virtual-device socket framing, and a hello's payload.
void FuzzFrames(std::span<const std::uint8_t> bytes);
// A stream of input reports through the command channel, the battery and the
// program's CPI-level handling, with a command outstanding or not.
void FuzzInputReports(std::span<const std::uint8_t> bytes);
// A stream of output reports into the virtual mouse's firmware.
void FuzzFirmware(std::span<const std::uint8_t> bytes);

} // namespace halcyrix::test
