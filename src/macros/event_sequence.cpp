/*
 * Empties and builds a template's event list: each append writes the code and its press bit at the
 * next free index, and a full list ignores further appends.
 */
#include "macros/event_sequence.h"

namespace halcyrix {

void ClearEvents(AssignmentTemplate& t)
{
    t.ButtonIndex = 0;
    t.EventCount = 0;
    t.CheckByte = 0;
    t.PressMask = {};
    t.EventCodes = {};
}

void AppendEvent(AssignmentTemplate& t, std::uint8_t code, bool press)
{
    if (t.EventCount >= kMaxEvents)
        return;
    const std::size_t k = t.EventCount;
    t.EventCodes[k] = code;
    // Eight events share a mask byte: event 9 uses byte 1, bit 1.
    auto& maskByte = t.PressMask[k / 8];
    const auto bit = static_cast<std::uint8_t>(1u << (k % 8));
    maskByte = static_cast<std::uint8_t>(press ? (maskByte | bit) : (maskByte & ~bit));
    ++t.EventCount;
}

} // namespace halcyrix
