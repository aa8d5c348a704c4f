#pragma once

#include "device/profile_writer.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace halcyrix {

struct AppSettings;
class DeviceLink;
class HidController;
class ReceiverLink;

// Why the link holds no receiver: none is there, or one is and cannot be
// opened (in use, no permission).
std::string WhyNoReceiver(HidController& controller, const ReceiverLink& link, const AppSettings& settings);

// Runs the write that `start` begins (it hands the write its Done) and waits
// until the mouse confirms the configuration and has its report rate, the
// receiver goes, or `timeoutSeconds` pass, saying on `out` and `err` what
// happened; 0 only when the mouse confirmed. The device must hold the receiver.
int WriteUntilConfirmed(DeviceLink& device, const std::function<void(ProfileWriter::Done)>& start, int timeoutSeconds,
                        std::ostream& out, std::ostream& err);

} // namespace halcyrix
