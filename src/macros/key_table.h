#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace halcyrix {

// The program's own key numbering, used in every slot and macro: 0 = no key,
// 1..141 valid, 135..139 the mouse buttons.
using KeyCode = std::uint8_t;

inline constexpr KeyCode kKeyCodeLimit = 142;  // codes at or above never name a key
inline constexpr KeyCode kKeyNpadEnter = 108;
inline constexpr KeyCode kKeyMouseLeft = 135;
inline constexpr KeyCode kKeyMouseForward = 139;

struct KeyInfo {
    std::string_view Name;  // empty for keys the program ignores
    KeyCode Code = 0;
};

struct VirtualKey {
    int Vk = 0;
    bool Extended = false;
    constexpr bool operator==(const VirtualKey&) const = default;
};

// The KeyTable row of a Windows virtual-key code (0..255).
KeyInfo KeyTableRow(int vk);

// The name and KeyCode of a key as the keyboard reports it. Without the
// extended flag the navigation keys are the keypad keys with NumLock off.
KeyInfo KeyOfVirtualKey(int vk, bool extended);

// The key that produces a KeyCode; none for 0, codes from 142 on, the mouse
// buttons and the unnamed codes.
std::optional<VirtualKey> VirtualKeyOfKeyCode(KeyCode code);

// The name of a KeyCode, consistent with KeyOfVirtualKey; none where
// VirtualKeyOfKeyCode has no key.
std::optional<std::string_view> KeyName(KeyCode code);

} // namespace halcyrix
