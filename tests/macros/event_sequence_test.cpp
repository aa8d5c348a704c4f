/*
 * Checks the helpers that edit an AssignmentTemplate's event list. AppendEvent adds a code to
 * EventCodes and sets that event's bit in PressMask when the event is a press, and IsPress reads
 * the bit back. EventCountOf bounds a stored count to the 40 slots the arrays have. ClearEvents
 * empties the list but keeps the assigned function and single key.
 */
#include "macros/event_sequence.h"

#include "profiles/assignment_templates.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

TEST(AppendEvent, RecordsCodeAndDirectionInOrder)
{
    AssignmentTemplate t{};
    AppendEvent(t, 127, true);
    AppendEvent(t, 3, true);
    AppendEvent(t, 3, false);
    EXPECT_EQ(t.EventCount, 3);
    // Events 0 and 1 are presses and event 2 a release, so bits 0 and 1 of byte 0 are set: 0x03.
    EXPECT_EQ(t.PressMask[0], 0x03);
    EXPECT_EQ(t.EventCodes[1], 3);
}

TEST(AppendEvent, SetsBitsAcrossMaskBytes)
{
    AssignmentTemplate t{};
    for (int k = 0; k < 10; ++k)
        AppendEvent(t, 1, k == 9);
    // Event 9 is bit 1 of byte 1 (9 = 8 + 1), hence 0x02. Events 0 to 8 are releases.
    EXPECT_EQ(t.PressMask[1], 0x02);
    EXPECT_TRUE(IsPress(t, 9));
    EXPECT_FALSE(IsPress(t, 8));
}

TEST(AppendEvent, DoesNothingOnAFullSequence)
{
    AssignmentTemplate t{};
    for (int k = 0; k < 40; ++k)
        AppendEvent(t, static_cast<std::uint8_t>(k + 1), false);
    const AssignmentTemplate full = t;
    AppendEvent(t, 99, true);
    EXPECT_EQ(t, full);

    // Once the count is past 40, appending is refused and EventCountOf reports 40.
    t.EventCount = 200;  // as a damaged file may hold
    AppendEvent(t, 99, true);
    EXPECT_EQ(t.EventCount, 200);
    EXPECT_EQ(EventCountOf(t), 40);
}

TEST(ClearEvents, KeepsTheFunctionAndTheSingleKey)
{
    AssignmentTemplate t = TemplateOf(kTemplateCopy);
    t.SingleKey = 5;
    t.ButtonIndex = 3;
    ClearEvents(t);
    EXPECT_EQ(t.FunctionClass, 5);
    EXPECT_EQ(t.FunctionId, 36);
    EXPECT_EQ(t.SingleKey, 5);
    EXPECT_EQ(t.ButtonIndex, 0);
    EXPECT_EQ(t.EventCount, 0);
    EXPECT_EQ(t.CheckByte, 0);
    EXPECT_EQ(t.PressMask, (std::array<std::uint8_t, 5>{}));
    EXPECT_EQ(t.EventCodes, (std::array<std::uint8_t, 40>{}));
}

} // namespace
} // namespace halcyrix
