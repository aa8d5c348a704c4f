#include "platform/evdev_keys.h"

#include <array>

namespace halcyrix {

namespace {

struct Row {
    std::uint16_t Code;
    std::uint8_t Vk;
    bool Extended;
};

// Linux input event codes (linux/input-event-codes.h) and the virtual key
// the same key produces on a Windows keyboard.
constexpr Row kRows[] = {
    {1, 0x1B, false},   // Esc
    {2, '1', false},    {3, '2', false},    {4, '3', false},    {5, '4', false},    {6, '5', false},
    {7, '6', false},    {8, '7', false},    {9, '8', false},    {10, '9', false},   {11, '0', false},
    {12, 0xBD, false},  // -_
    {13, 0xBB, false},  // =+
    {14, 0x08, false},  // Backspace
    {15, 0x09, false},  // Tab
    {16, 'Q', false},   {17, 'W', false},   {18, 'E', false},   {19, 'R', false},   {20, 'T', false},
    {21, 'Y', false},   {22, 'U', false},   {23, 'I', false},   {24, 'O', false},   {25, 'P', false},
    {26, 0xDB, false},  // [{
    {27, 0xDD, false},  // ]}
    {28, 0x0D, false},  // Enter
    {29, 0xA2, false},  // left Ctrl
    {30, 'A', false},   {31, 'S', false},   {32, 'D', false},   {33, 'F', false},   {34, 'G', false},
    {35, 'H', false},   {36, 'J', false},   {37, 'K', false},   {38, 'L', false},
    {39, 0xBA, false},  // ;:
    {40, 0xDE, false},  // '"
    {41, 0xC0, false},  // `~
    {42, 0xA0, false},  // left Shift
    {43, 0xDC, false},  // \|
    {44, 'Z', false},   {45, 'X', false},   {46, 'C', false},   {47, 'V', false},   {48, 'B', false},
    {49, 'N', false},   {50, 'M', false},
    {51, 0xBC, false},  // ,<
    {52, 0xBE, false},  // .>
    {53, 0xBF, false},  // /?
    {54, 0xA1, false},  // right Shift
    {55, 0x6A, false},  // keypad *
    {56, 0xA4, false},  // left Alt
    {57, 0x20, false},  // Space
    {58, 0x14, false},  // CapsLock
    {59, 0x70, false},  {60, 0x71, false},  {61, 0x72, false},  {62, 0x73, false},  {63, 0x74, false},
    {64, 0x75, false},  {65, 0x76, false},  {66, 0x77, false},  {67, 0x78, false},  {68, 0x79, false},  // F1..F10
    {69, 0x90, true},   // NumLock
    {70, 0x91, false},  // ScrollLock
    {71, 0x67, false},  {72, 0x68, false},  {73, 0x69, false},  // keypad 7 8 9
    {74, 0x6D, false},  // keypad -
    {75, 0x64, false},  {76, 0x65, false},  {77, 0x66, false},  // keypad 4 5 6
    {78, 0x6B, false},  // keypad +
    {79, 0x61, false},  {80, 0x62, false},  {81, 0x63, false},  {82, 0x60, false},  // keypad 1 2 3 0
    {83, 0x6E, false},  // keypad .
    {85, 0xF3, false},  // Zenkaku/Hankaku
    {86, 0xE2, false},  // the key left of Z on ISO keyboards
    {87, 0x7A, false},  {88, 0x7B, false},  // F11 F12
    {89, 0xC1, false},  // Ro
    {90, 0xF1, false},  {91, 0xF2, false},  // Katakana, Hiragana
    {92, 0x1C, false},  // Henkan (convert)
    {93, 0xF2, false},  // Katakana/Hiragana
    {94, 0x1D, false},  // Muhenkan (non-convert)
    {95, 0x6C, false},  // keypad JP comma (separator)
    {96, 0x0D, true},   // keypad Enter
    {97, 0xA3, true},   // right Ctrl
    {98, 0x6F, true},   // keypad /
    {99, 0x2C, true},   // PrintScreen (SysRq)
    {100, 0xA5, true},  // right Alt
    {102, 0x24, true},  {103, 0x26, true},  {104, 0x21, true},  {105, 0x25, true},  // Home Up PageUp Left
    {106, 0x27, true},  {107, 0x23, true},  {108, 0x28, true},  {109, 0x22, true},  // Right End Down PageDown
    {110, 0x2D, true},  {111, 0x2E, true},  // Insert Delete
    {113, 0xAD, true},  {114, 0xAE, true},  {115, 0xAF, true},  // Mute Volume- Volume+
    {119, 0x13, false}, // Pause
    {121, 0x6C, false}, // keypad comma (separator)
    {122, 0x15, false}, {123, 0x19, false},  // Hangeul, Hanja
    // Yen: a key of its own, not the backslash whose virtual key Windows gives it.
    {124, 0xFF, false},
    {125, 0x5B, true},  {126, 0x5C, true},  // left and right Windows (Super)
    {127, 0x5D, true},  // Menu
    {128, 0xA9, true},  // browser Stop
    {140, 0xB7, true},  // Calculator
    {155, 0xB4, true},  // Mail
    {156, 0xAB, true},  // browser Favorites
    {157, 0xB6, true},  // My Computer
    {158, 0xA6, true},  {159, 0xA7, true},  // browser Back, Forward
    {163, 0xB0, true},  {164, 0xB3, true},  {165, 0xB1, true},  {166, 0xB2, true},  // Next Play Prev Stop
    {171, 0xB5, true},  // media select (the consumer "control configuration" key)
    {172, 0xAC, true},  // browser Home
    {173, 0xA8, true},  // browser Refresh
    {183, 0x7C, false}, {184, 0x7D, false}, {185, 0x7E, false}, {186, 0x7F, false},  // F13..F16
    {187, 0x80, false}, {188, 0x81, false}, {189, 0x82, false}, {190, 0x83, false},  // F17..F20
    {191, 0x84, false}, {192, 0x85, false}, {193, 0x86, false}, {194, 0x87, false},  // F21..F24
    {215, 0xB4, true},  // E-mail
    {217, 0xAA, true},  // browser Search
    {226, 0xB5, true},  // Media
};

struct NamedCode {
    std::uint16_t Code;
    std::string_view Name;
};

// Keys the key numbering leaves out, by the names printed on them.
constexpr NamedCode kUnnumbered[] = {
    {85, "Zenkaku/Hankaku"}, {86, "102nd key"}, {89, "Ro"},         {90, "Katakana"},
    {91, "Hiragana"},        {92, "Henkan"},    {93, "Katakana/Hiragana"}, {94, "Muhenkan"},
    {95, "Keypad JP comma"}, {121, "Keypad comma"}, {122, "Hangeul"}, {123, "Hanja"},
    {124, "Yen"},            {183, "F13"},      {184, "F14"},       {185, "F15"},
    {186, "F16"},            {187, "F17"},      {188, "F18"},       {189, "F19"},
    {190, "F20"},            {191, "F21"},      {192, "F22"},       {193, "F23"},
    {194, "F24"},
};

} // namespace

std::optional<int> EvdevCodeOfVirtualKey(ExtendedVirtualKey key)
{
    for (const Row& row : kRows) {
        if (row.Vk == key.Vk && row.Extended == key.Extended)
            return row.Code;
    }
    return std::nullopt;
}

std::string_view UnnumberedKeyName(int code)
{
    for (const NamedCode& key : kUnnumbered) {
        if (key.Code == code)
            return key.Name;
    }
    return {};
}

std::optional<ExtendedVirtualKey> VirtualKeyOfEvdevCode(int code)
{
    for (const Row& row : kRows) {
        if (row.Code == code)
            return ExtendedVirtualKey{row.Vk, row.Extended};
    }
    return std::nullopt;
}

} // namespace halcyrix
