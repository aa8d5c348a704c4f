#pragma once

#include "profiles/button_slot.h"

#include <cstdint>

namespace halcyrix {

// Number of events a template holds, never more than fit in it, whatever a
// file says.
constexpr int EventCountOf(const AssignmentTemplate& t)
{
    return t.EventCount > kMaxEvents ? static_cast<int>(kMaxEvents) : t.EventCount;
}

constexpr bool IsPress(const AssignmentTemplate& t, int k)
{
    return (t.PressMask[static_cast<std::size_t>(k / 8)] >> (k % 8)) & 1;
}

// Zeroes ButtonIndex, EventCount, CheckByte, PressMask and EventCodes; the
// function and the single key stay.
void ClearEvents(AssignmentTemplate& t);

// Adds one event unless the sequence is full (40 events).
void AppendEvent(AssignmentTemplate& t, std::uint8_t code, bool press);

} // namespace halcyrix
