#pragma once

#include <string>

namespace halcyrix {

struct AppSettings;
class HidController;
class ReceiverLink;

// Why the link holds no receiver: none is there, or one is and cannot be
// opened (in use, no permission).
std::string WhyNoReceiver(HidController& controller, const ReceiverLink& link, const AppSettings& settings);

} // namespace halcyrix
