/*
 * Maps each SendResult to the English phrase used in messages.
 */
#include "device/send_result.h"

namespace halcyrix {

std::string_view DescribeSendResult(SendResult result)
{
    switch (result) {
    case SendResult::Acknowledged:
        return "acknowledged";
    case SendResult::NoReceiver:
        return "no receiver is attached";
    case SendResult::WriteFailed:
        return "the report could not be written to the receiver";
    case SendResult::ShortWrite:
        return "the receiver took only part of the report";
    case SendResult::Timeout:
        return "the mouse did not acknowledge in time";
    case SendResult::Unplugged:
        return "the receiver was unplugged";
    case SendResult::Busy:
        return "another command was still waiting for the mouse";
    case SendResult::Quitting:
        return "the program is ending";
    }
    // Reached only for a value outside the named enumerators, such as one cast from an integer;
    // the switch covers every named result.
    return "unknown result";
}

} // namespace halcyrix
