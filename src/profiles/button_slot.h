#pragma once

#include "platform/utf16_field.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace halcyrix {

inline constexpr std::size_t kMaxEvents = 40;

// The one-byte mask the mouse checks a count against: a check byte is the
// count XOR this mask. Templates, dialogs and the profile writer all use it.
inline constexpr std::uint8_t kCheckMask = 0xA5;

constexpr std::uint8_t CheckByteOf(std::uint8_t count)
{
    return static_cast<std::uint8_t>(count ^ kCheckMask);
}

// What a button does: 51 bytes, the tail of a ButtonSlot. Only the low four
// bits of FunctionClass are meaningful.
struct AssignmentTemplate {
    std::uint8_t FunctionClass;
    std::uint8_t FunctionId;  // caption index of the function's name
    std::uint8_t SingleKey;   // KeyCode sent as the button's single key, 0 = none
    std::uint8_t ButtonIndex;
    std::uint8_t EventCount;  // 0..40 in valid data; never trusted beyond 40
    std::uint8_t CheckByte;
    std::array<std::uint8_t, 5> PressMask;           // bit k set = event k is a press
    std::array<std::uint8_t, kMaxEvents> EventCodes; // KeyCodes

    constexpr bool operator==(const AssignmentTemplate&) const = default;
};

enum FunctionClassCode : std::uint8_t {
    kClassMouseButton = 0,
    kClassComboKey = 2,
    kClassKeyboardKey = 3,
    kClassMultimedia = 4,
    kClassEditing = 5,
    kClassWindows = 6,
    kClassMacro = 7,
    kClassCpiFireDisable = 8,
    kClassMouseClick = 9,
};

constexpr std::uint8_t FunctionClassOf(const AssignmentTemplate& t) { return t.FunctionClass & 0x0F; }

// The head bytes of a slot that only the assignment dialogs use; never sent to
// the mouse. ComboFlags overlays the first five bytes of MacroName.
struct SlotHead {
    Utf16Field<16> MacroName;  // at most 15 units, unit 15 forced to 0 on read
    std::uint8_t RepeatCount;
    std::uint8_t DelayFlag;
    std::array<std::uint8_t, 3> RepeatMode;

    constexpr bool operator==(const SlotHead&) const = default;
};

enum class ComboFlag : std::size_t { NoModifier = 0, Ctrl = 1, Shift = 2, Alt = 3, Win = 4 };

constexpr bool ComboFlagSet(const SlotHead& head, ComboFlag flag)
{
    return head.MacroName.bytes()[static_cast<std::size_t>(flag)] != 0;
}

constexpr void SetComboFlag(SlotHead& head, ComboFlag flag, bool on)
{
    head.MacroName.bytes()[static_cast<std::size_t>(flag)] = on ? 1 : 0;
}

struct ButtonSlot {
    SlotHead Head;
    AssignmentTemplate Template;

    constexpr bool operator==(const ButtonSlot&) const = default;
};

static_assert(sizeof(AssignmentTemplate) == 51 && alignof(AssignmentTemplate) == 1);
static_assert(offsetof(AssignmentTemplate, EventCount) == 4);
static_assert(offsetof(AssignmentTemplate, PressMask) == 6);
static_assert(offsetof(AssignmentTemplate, EventCodes) == 11);
static_assert(sizeof(SlotHead) == 37 && alignof(SlotHead) == 1);
static_assert(offsetof(SlotHead, RepeatCount) == 32);
static_assert(offsetof(SlotHead, DelayFlag) == 33);
static_assert(offsetof(SlotHead, RepeatMode) == 34);
static_assert(sizeof(ButtonSlot) == 88 && alignof(ButtonSlot) == 1);
static_assert(offsetof(ButtonSlot, Template) == 37);

} // namespace halcyrix
