#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace halcyrix {

// A key as the program's key numbering is keyed: the Windows virtual-key
// code and whether the keyboard marks it extended (the navigation block, the
// right-hand modifiers, keypad Enter and slash, the media keys).
struct ExtendedVirtualKey {
    std::uint8_t Vk = 0;
    bool Extended = false;

    constexpr bool operator==(const ExtendedVirtualKey&) const = default;
};

// The key a Linux input event code (KEY_*) stands for. Keypad keys come out
// as the keypad's own virtual keys whatever the NumLock state, because the
// kernel reports the key, not its meaning. Codes of keys the program has no
// use for give nothing.
std::optional<ExtendedVirtualKey> VirtualKeyOfEvdevCode(int code);

// The Linux input event code of the key that gives a virtual key: the
// inverse of VirtualKeyOfEvdevCode, its first code where several give one.
std::optional<int> EvdevCodeOfVirtualKey(ExtendedVirtualKey key);

// The English name of a key the program has no number for but a user may
// well press: the ISO key beside left Shift, the Japanese and Korean keys,
// F13..F24. Empty for every other code.
std::string_view UnnumberedKeyName(int code);

// X11 and XWayland number keys as the evdev code plus 8.
constexpr int EvdevCodeOfXKeycode(int keycode) { return keycode - 8; }

} // namespace halcyrix
