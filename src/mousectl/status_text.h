#pragma once

#include "instance/mouse_status.h"

#include <optional>
#include <string>

namespace halcyrix {

// Where a status printed by `status` comes from.
enum class StatusSource {
    RunningProgram,  // the running halcyrix-mouse's answer
    Receiver,        // the command's own look at the receiver
};

// What `status` prints for `status`, or for no running program (nullopt):
// one line for a person, or one JSON object (without a newline) with the
// data keys and the keys a waybar custom module reads.
std::string StatusLine(const std::optional<MouseStatus>& status, StatusSource source);
std::string StatusJson(const std::optional<MouseStatus>& status, StatusSource source);

} // namespace halcyrix
