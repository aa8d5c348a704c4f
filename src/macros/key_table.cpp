/*
 * Maps Windows virtual-key codes to the program's key codes and names, and back. A 256-row table,
 * built at compile time from the named list, answers forward lookups. KeyOfVirtualKey first folds
 * the non-extended navigation keys onto the keypad rows and the extended Enter onto the keypad
 * Enter. VirtualKeyOfKeyCode undoes those same choices, so KeyName agrees with KeyOfVirtualKey.
 */
#include "macros/key_table.h"

#include <array>
#include <utility>

namespace halcyrix {

namespace {

constexpr int kVirtualKeyCount = 256;

struct NamedKey {
    int vk;
    std::string_view name;
    KeyCode code;
};

constexpr NamedKey kNamedKeys[] = {
    {0x08, "Backspace", 41}, {0x09, "TAB", 42}, {0x0D, "Enter", 50}, {0x13, "Pause", 83},
    {0x14, "CapsLock", 46}, {0x1B, "Esc", 68}, {0x20, "Spacebar", 57},
    {0x21, "PageUp", 66}, {0x22, "PageDown", 67}, {0x23, "End", 65}, {0x24, "Home", 64},
    {0x25, "Left", 60}, {0x26, "Up", 62}, {0x27, "Right", 61}, {0x28, "Down", 63},
    {0x2C, "PrintScreen", 81}, {0x2D, "Insert", 58}, {0x2E, "Delete", 59},
    {0x30, "0", 37}, {0x31, "1", 28}, {0x32, "2", 29}, {0x33, "3", 30}, {0x34, "4", 31},
    {0x35, "5", 32}, {0x36, "6", 33}, {0x37, "7", 34}, {0x38, "8", 35}, {0x39, "9", 36},
    {0x41, "A", 1}, {0x42, "B", 2}, {0x43, "C", 3}, {0x44, "D", 4}, {0x45, "E", 5},
    {0x46, "F", 6}, {0x47, "G", 7}, {0x48, "H", 8}, {0x49, "I", 9}, {0x4A, "J", 10},
    {0x4B, "K", 11}, {0x4C, "L", 12}, {0x4D, "M", 13}, {0x4E, "N", 14}, {0x4F, "O", 15},
    {0x50, "P", 16}, {0x51, "Q", 17}, {0x52, "R", 18}, {0x53, "S", 19}, {0x54, "T", 20},
    {0x55, "U", 21}, {0x56, "V", 22}, {0x57, "W", 23}, {0x58, "X", 24}, {0x59, "Y", 25},
    {0x5A, "Z", 26},
    {0x5B, "L-WIN", 133}, {0x5C, "R-WIN", 134}, {0x5D, "Menu", 84},
    {0x60, "NPAD 0", 93}, {0x61, "NPAD 1", 94}, {0x62, "NPAD 2", 95}, {0x63, "NPAD 3", 96},
    {0x64, "NPAD 4", 97}, {0x65, "NPAD 5", 98}, {0x66, "NPAD 6", 99}, {0x67, "NPAD 7", 100},
    {0x68, "NPAD 8", 101}, {0x69, "NPAD 9", 102},
    {0x6A, "NPAD *", 104}, {0x6B, "NPAD +", 107}, {0x6D, "NPAD -", 106}, {0x6E, "NPAD .", 105},
    {0x6F, "NPAD /", 103},
    {0x70, "F1", 69}, {0x71, "F2", 70}, {0x72, "F3", 71}, {0x73, "F4", 72}, {0x74, "F5", 73},
    {0x75, "F6", 74}, {0x76, "F7", 75}, {0x77, "F8", 76}, {0x78, "F9", 77}, {0x79, "F10", 78},
    {0x7A, "F11", 79}, {0x7B, "F12", 80},
    {0x90, "NumLock", 92}, {0x91, "ScrollLock", 82},
    {0xA0, "L-SHIFT", 129}, {0xA1, "R-SHIFT", 130}, {0xA2, "L-CTRL", 127}, {0xA3, "R-CTRL", 128},
    {0xA4, "L-ALT", 131}, {0xA5, "R-ALT", 132},
    {0xA6, "WWW Back", 109}, {0xA7, "WWW Forward", 110}, {0xA8, "WWW Refresh", 112},
    {0xA9, "WWW Stop", 111}, {0xAA, "WWW Search", 113}, {0xAB, "WWW Favorites", 114},
    {0xAC, "WWW Home", 115},
    {0xAD, "Mute", 117}, {0xAE, "Volume-", 118}, {0xAF, "Volume+", 119}, {0xB0, "Next Track", 123},
    {0xB1, "Prev Track", 122}, {0xB2, "Stop", 121}, {0xB3, "Play/Pause", 120}, {0xB4, "E-Mail", 116},
    {0xB5, "MediaSelect", 124}, {0xB6, "MyComputer", 125}, {0xB7, "Calculator", 126},
    {0xBA, ";:", 47}, {0xBB, "=+", 39}, {0xBC, ",<", 52}, {0xBD, "-_", 38}, {0xBE, ".>", 53},
    {0xBF, "/?", 54}, {0xC0, "`~", 27}, {0xDB, "[{", 43}, {0xDC, "\\|", 45}, {0xDD, "]}", 44},
    {0xDE, "'\"", 48},
};
// Fails the build when a row is added or removed without this count being updated.
static_assert(std::size(kNamedKeys) == 121);

constexpr std::array<KeyInfo, kVirtualKeyCount> MakeKeyTable()
{
    // Rows missing from the list stay value-initialised, with an empty name and code 0, which is
    // what callers get for an ignored key.
    std::array<KeyInfo, kVirtualKeyCount> table{};
    for (const NamedKey& k : kNamedKeys)
        table[static_cast<std::size_t>(k.vk)] = {k.name, k.code};
    return table;
}

constexpr std::array<KeyInfo, kVirtualKeyCount> kKeyTable = MakeKeyTable();

// Without the extended flag these keys come from the keypad with NumLock off.
constexpr std::pair<int, int> kKeypadNavigation[] = {
    {0x2D, 0x60}, {0x23, 0x61}, {0x28, 0x62}, {0x22, 0x63}, {0x25, 0x64}, {0x0C, 0x65},
    {0x27, 0x66}, {0x24, 0x67}, {0x26, 0x68}, {0x21, 0x69}, {0x2E, 0x6E},
};

// NPAD 0..9 occupy codes 93..102 in order, so a digit's virtual key is 0x60 plus its offset.
constexpr KeyCode kFirstKeypadDigit = 93, kLastKeypadDigit = 102;
// Insert, Delete, the arrows, Home, End, PageUp and PageDown hold codes 58..67, and the keyboard
// sends these keys with the extended flag.
constexpr KeyCode kFirstNavigation = 58, kLastNavigation = 67;
constexpr int kVkEnter = 0x0D, kVkNumpad0 = 0x60;

} // namespace

KeyInfo KeyTableRow(int vk)
{
    if (vk < 0 || vk >= kVirtualKeyCount)
        return {};
    return kKeyTable[static_cast<std::size_t>(vk)];
}

KeyInfo KeyOfVirtualKey(int vk, bool extended)
{
    if (vk < 0 || vk >= kVirtualKeyCount)
        return {};
    // The 0x0D row is the main Enter, so the keypad Enter, which is sent extended, is answered
    // here without a table row.
    if (extended && vk == kVkEnter)
        return {"NPAD Enter", kKeyNpadEnter};
    // For example, 0x24 (Home) without the extended flag becomes 0x67, so it reads as NPAD 7 with
    // code 100, while the extended 0x24 keeps the Home row.
    if (!extended) {
        for (const auto& [navigation, keypad] : kKeypadNavigation) {
            if (vk == navigation) {
                vk = keypad;
                break;
            }
        }
    }
    return KeyTableRow(vk);
}

std::optional<VirtualKey> VirtualKeyOfKeyCode(KeyCode code)
{
    if (code == 0 || code >= kKeyCodeLimit)
        return std::nullopt;
    // Keypad digits go straight back to their non-extended virtual keys; for example, code 95
    // gives 0x62.
    if (code >= kFirstKeypadDigit && code <= kLastKeypadDigit)
        return VirtualKey{kVkNumpad0 + (code - kFirstKeypadDigit), false};
    if (code == kKeyNpadEnter)
        return VirtualKey{kVkEnter, true};
    // Navigation codes need the extended flag, or KeyOfVirtualKey would fold them onto the keypad;
    // for example, code 64 finds 0x24, extended, which reads as Home again.
    const bool extended = code >= kFirstNavigation && code <= kLastNavigation;
    // A linear scan that returns the first row carrying the code. Mouse codes 135..139 have no
    // row, so they end as none.
    for (int vk = 0; vk < kVirtualKeyCount; ++vk) {
        if (kKeyTable[static_cast<std::size_t>(vk)].Code == code)
            return VirtualKey{vk, extended};
    }
    return std::nullopt;
}

std::optional<std::string_view> KeyName(KeyCode code)
{
    const auto key = VirtualKeyOfKeyCode(code);
    if (!key)
        return std::nullopt;
    // Going through KeyOfVirtualKey gives code 108 the name "NPAD Enter", which no table row
    // carries.
    return KeyOfVirtualKey(key->Vk, key->Extended).Name;
}

} // namespace halcyrix
