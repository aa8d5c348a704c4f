#pragma once

#include <cstdint>

namespace halcyrix {

// The receiver a fresh configuration looks for. config.ini may name another
// one; config-set.ini is generated from these values at build time.
inline constexpr std::uint16_t DefaultVid = 0x3A7C;
inline constexpr std::uint16_t DefaultPid = 0x5E10;

// The vendor and product identifiers the receiver is recognised by, as the
// settings give them: a value outside 16 bits matches no device.
struct ReceiverIdentity {
    int Vid = DefaultVid;
    int Pid = DefaultPid;
};

} // namespace halcyrix
