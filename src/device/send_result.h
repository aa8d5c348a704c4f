#pragma once

#include <string_view>

namespace halcyrix {

// How a command to the mouse (or a sequence of them) ended.
enum class SendResult {
    Acknowledged,  // the mouse echoed the command (and its settle time passed)
    NoReceiver,    // no receiver was held: nothing was written
    WriteFailed,   // the output report could not be written
    ShortWrite,    // fewer bytes than the output report were written
    Timeout,       // no acknowledgement within the timeout
    Unplugged,     // the receiver went away during the wait
    Busy,          // another command was outstanding: nothing was written
    Quitting,      // the program is ending
};

// A short English description for messages ("no acknowledgement in time").
std::string_view DescribeSendResult(SendResult result);

} // namespace halcyrix
