/*
 * Checks the path a key takes from an X keycode through an evdev code and a virtual key to the
 * program's own KeyInfo, so that keys with the same legend in different places get their own names
 * and KeyCodes. It also checks that every KeyCode that has a name can be reached from some evdev
 * code. Finally it checks that the listed ISO and Japanese keys have a nonzero virtual key, are
 * recorded as KeyCode 0, and still carry a name of their own.
 */
#include "platform/evdev_keys.h"

#include "macros/key_table.h"

#include <gtest/gtest.h>

#include <set>

namespace halcyrix {
namespace {

// The key a keyboard's X keycode is recorded as.
KeyInfo KeyOfXKeycode(int keycode)
{
    // An evdev code with no virtual key gives an empty optional. The ternary turns that into a
    // default KeyInfo, so the comparisons fail instead of dereferencing nothing.
    const auto key = VirtualKeyOfEvdevCode(EvdevCodeOfXKeycode(keycode));
    return key ? KeyOfVirtualKey(key->Vk, key->Extended) : KeyInfo{};
}

TEST(EvdevKeys, TheKeysThatLookAlikeComeOutApart)
{
    const struct {
        int xKeycode;
        const char* name;
        KeyCode code;
    } cases[] = {
        {38, "A", 1},           {105, "R-CTRL", 128},    {37, "L-CTRL", 127},   {108, "R-ALT", 132},
        {83, "NPAD 4", 97},     {113, "Left", 60},       {104, "NPAD Enter", 108}, {36, "Enter", 50},
        {71, "F5", 73},         {110, "Home", 64},       {79, "NPAD 7", 100},    {118, "Insert", 58},
        {90, "NPAD 0", 93},     {106, "NPAD /", 103},    {61, "/?", 54},        {91, "NPAD .", 105},
        {119, "Delete", 59},    {133, "L-WIN", 133},     {134, "R-WIN", 134},   {62, "R-SHIFT", 130},
        {121, "Mute", 117},     {172, "Play/Pause", 120}, {148, "Calculator", 126}, {135, "Menu", 84},
    };
    for (const auto& c : cases) {
        const KeyInfo key = KeyOfXKeycode(c.xKeycode);
        EXPECT_EQ(key.Name, c.name) << c.xKeycode;
        EXPECT_EQ(key.Code, c.code) << c.xKeycode;
    }
    // Zero, a negative code and one far past any key all give an empty result rather than a
    // lookup.
    EXPECT_FALSE(VirtualKeyOfEvdevCode(0));
    EXPECT_FALSE(VirtualKeyOfEvdevCode(-8));
    EXPECT_FALSE(VirtualKeyOfEvdevCode(100000));
}

TEST(EvdevKeys, EveryKeyTheProgramNamesCanBeTyped)
{
    std::set<int> typed;
    // Scans evdev codes 0 to 767 and collects each KeyCode reachable through a virtual key, for
    // comparison with KeyName's list below.
    for (int code = 0; code < 768; ++code) {
        if (const auto key = VirtualKeyOfEvdevCode(code))
            typed.insert(KeyOfVirtualKey(key->Vk, key->Extended).Code);
    }
    // Starts at 1 because KeyCode 0 stands for a key that is never recorded, as the last test
    // shows.
    for (int code = 1; code < kKeyCodeLimit; ++code) {
        if (const auto name = KeyName(static_cast<KeyCode>(code))) {
            EXPECT_TRUE(typed.count(code)) << "no key gives KeyCode " << code << " (" << *name << ")";
        }
    }
}

TEST(EvdevKeys, TheIsoAndJapaneseKeysAreKeysWithoutANumberAndWithAName)
{
    // X keycodes: ISO <>, Ro, Yen, Henkan, Muhenkan, Katakana/Hiragana,
    // Zenkaku/Hankaku, F13.
    for (const int xKeycode : {94, 97, 132, 100, 102, 101, 93, 191}) {
        const int code = EvdevCodeOfXKeycode(xKeycode);
        const auto key = VirtualKeyOfEvdevCode(code);
        // ASSERT rather than EXPECT, since key is dereferenced on the next lines.
        ASSERT_TRUE(key.has_value()) << xKeycode << ": the key is seen, so it can be refused";
        EXPECT_NE(key->Vk, 0) << xKeycode;
        EXPECT_EQ(KeyOfVirtualKey(key->Vk, key->Extended).Code, 0) << xKeycode << ": never recorded";
        EXPECT_FALSE(UnnumberedKeyName(code).empty()) << xKeycode;
    }
    EXPECT_EQ(UnnumberedKeyName(EvdevCodeOfXKeycode(38)), "") << "A has a number and a name of its own";
}

} // namespace
} // namespace halcyrix
