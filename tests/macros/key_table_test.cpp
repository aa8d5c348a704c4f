/*
 * Checks the key table, which maps a virtual-key number plus an extended flag to a KeyInfo holding
 * a name and a KeyCode. It also checks the inverse, VirtualKeyOfKeyCode. KeyName must give the
 * same name for every code that recording can produce. The extended flag splits one virtual key
 * into two keys: 0x25 is Left (60) with the flag and NPAD 4 (97) without it.
 */
#include "macros/key_table.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

struct KeyCase {
    int vk;
    bool extended;
    std::string_view name;
    KeyCode code;
};

class KeyOfVirtualKeyCase : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyOfVirtualKeyCase, NamesTheKey)
{
    const KeyCase& c = GetParam();
    const KeyInfo key = KeyOfVirtualKey(c.vk, c.extended);
    EXPECT_EQ(key.Name, c.name);
    EXPECT_EQ(key.Code, c.code);
}

// A key without an entry, with or without the flag, and any number outside 0 to 255 give an empty
// name and code 0.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyOfVirtualKeyCase,
    testing::Values(KeyCase{0x25, true, "Left", 60}, KeyCase{0x25, false, "NPAD 4", 97},
                    KeyCase{0x0D, true, "NPAD Enter", 108}, KeyCase{0x0D, false, "Enter", 50},
                    KeyCase{0x2E, false, "NPAD .", 105}, KeyCase{0x0C, false, "NPAD 5", 98},
                    KeyCase{0x41, false, "A", 1}, KeyCase{0xA2, false, "L-CTRL", 127},
                    KeyCase{0xDE, false, "'\"", 48}, KeyCase{0x10, false, "", 0}, KeyCase{0x10, true, "", 0},
                    KeyCase{256, false, "", 0}, KeyCase{-1, false, "", 0}));

TEST(VirtualKeyOfKeyCode, FindsTheKeyThatProducesTheCode)
{
    EXPECT_EQ(VirtualKeyOfKeyCode(58), (VirtualKey{0x2D, true}));
    // The inverse gives one virtual key per code. Code 97 comes back as 0x64 without the flag,
    // even though 0x25 without the flag also records 97.
    EXPECT_EQ(VirtualKeyOfKeyCode(97), (VirtualKey{0x64, false}));
    EXPECT_EQ(VirtualKeyOfKeyCode(108), (VirtualKey{0x0D, true}));
    EXPECT_EQ(VirtualKeyOfKeyCode(50), (VirtualKey{0x0D, false}));
    // No key produces these codes.
    for (int code : {0, 135, 139, 142, 200, 40, 85})
        EXPECT_FALSE(VirtualKeyOfKeyCode(static_cast<KeyCode>(code)).has_value()) << code;
}

TEST(KeyName, IsConsistentWithRecordingForEveryCode)
{
    // Walks all 512 combinations of number and flag; code 0 means no key and is skipped.
    for (int vk = 0; vk < 256; ++vk) {
        for (bool extended : {false, true}) {
            const KeyInfo key = KeyOfVirtualKey(vk, extended);
            if (key.Code == 0)
                continue;
            EXPECT_EQ(KeyName(key.Code), key.Name) << "vk " << vk << " extended " << extended;
        }
    }
}

} // namespace
} // namespace halcyrix
