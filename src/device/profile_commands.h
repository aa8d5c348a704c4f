#pragma once

#include "device/device_command.h"
#include "profiles/profile_record.h"

#include <vector>

namespace halcyrix {

// The commands that give button `buttonIndex` the function of `slot`: one
// direct command for a single key or an empty function, otherwise the button
// stream in four-byte chunks and the end command.
std::vector<DeviceCommand> ButtonCommands(const AssignmentTemplate& slot, int buttonIndex);

// The mode command: report rate (the profile's own only when `final`, 500 Hz
// before the mouse has confirmed), wake-up source, brightness and breathing.
DeviceCommand ModeCommand(const ProfileRecord& profile, bool final);

// The command for CPI level `level`; with the CPI indicator on, the level's
// own colour, otherwise the profile's light colour.
DeviceCommand CpiLevelCommand(const ProfileRecord& profile, int level, bool cpiIndicator);

// Level order of a first pass: every level but the current, then the current.
std::vector<int> CpiLevelOrder(const ProfileRecord& profile);

} // namespace halcyrix
