/*
 * Builds the message that explains a missing receiver. By default it says that none with the
 * configured vendor and product ids was found. A receiver that is present but cannot be opened
 * replaces that message with its location and open problem.
 */
#include "mousectl/no_receiver.h"

#include "device/receiver_link.h"
#include "hid/hid_controller.h"
#include "state/app_settings.h"
#include "state/settings_keys.h"

namespace halcyrix {

namespace {

std::string Hex4(int value) { return FormatNumber(value, NumberFormat::Hex); }

} // namespace

std::string WhyNoReceiver(HidController& controller, const ReceiverLink& link, const AppSettings& settings)
{
    std::string why = "no receiver " + Hex4(settings.Vid) + ":" + Hex4(settings.Pid) + " found";
    controller.Enumerate([&](HidDevice& device) {
        if (!link.IsReceiver(device) || device.OpenProblem().empty())
            return true;
        why = "the receiver " + device.Location() + " cannot be opened: " + device.OpenProblem();
        return false;
    });
    return why;
}

} // namespace halcyrix
