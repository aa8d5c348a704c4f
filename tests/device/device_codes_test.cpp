/*
 * Checks the tables that turn program values into device bytes: key codes into key positions, CPI
 * level indices, brightness and breathing codes, with out-of-range inputs clamped or mapped to no
 * key.
 */
#include "device/device_codes.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

TEST(DeviceKeyCode, TranslatesProgramCodesToKeyPositions)
{
    // Codes 142 and above give 0x00.
    const std::pair<int, int> cases[] = {
        {0, 0x00}, {1, 0x1F}, {26, 0x2E}, {57, 0x3D}, {108, 0x6C}, {127, 0x3A},
        {135, 0xB5}, {139, 0xB9}, {141, 0x89}, {142, 0x00}, {143, 0x00}, {255, 0x00},
    };
    for (const auto& [code, position] : cases)
        EXPECT_EQ(DeviceKeyCode(static_cast<std::uint8_t>(code)), position) << code;
}

TEST(DeviceCodes, TablesAndClamping)
{
    const std::uint8_t cpi[] = {0x04, 0x00, 0x01, 0x02, 0x05, 0x03};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(DeviceCpiCode(i), cpi[i]);
    // Index 9 is past the six entries and gets the last one, 0x03.
    EXPECT_EQ(DeviceCpiCode(9), 0x03);
    EXPECT_EQ(BrightnessCode(3), 0x04);
    // Brightness 7 gives the same code as 3.
    EXPECT_EQ(BrightnessCode(7), 0x04);
    EXPECT_EQ(BreathingCode(1), 0x10);
    // Breathing 200 is clamped to the 0x40 code.
    EXPECT_EQ(BreathingCode(200), 0x40);
}

} // namespace
} // namespace halcyrix
