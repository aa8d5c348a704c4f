#pragma once

#include "device/device_command.h"

#include <vector>

namespace halcyrix::test {

// What writing factory profile `profile` sends, command for command, as
// worked out by hand from the protocol (CPI indicator off, unconfirmed).
std::vector<DeviceCommand> FactoryProfileCommands(int profile);

} // namespace halcyrix::test
