/*
 * Pins the exact bytes that profile_commands produces. ButtonCommands turns an assignment template
 * into either one 0x53 command or a 0x51 stream of four-byte chunks closed by a 0x52 command.
 * ModeCommand packs light, breathing, wakeup and report rate, CpiLevelCommand encodes one CPI
 * level, and CpiLevelOrder decides the order levels are written in.
 */
#include "device/profile_commands.h"

#include "profiles/assignment_templates.h"
#include "profiles/factory_profile.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

constexpr std::uint8_t M = kCheckMask;
// The check byte for a count, formed as the count XOR kCheckMask.
constexpr std::uint8_t X(std::uint8_t count) { return static_cast<std::uint8_t>(count ^ M); }

struct ButtonCase {
    const char* name;
    int templateNumber;
    int button;
    std::vector<DeviceCommand> commands;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class ButtonCommandBytes : public testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonCommandBytes, AreExact)
{
    EXPECT_EQ(ButtonCommands(TemplateOf(GetParam().templateNumber), GetParam().button), GetParam().commands);
}

// A single key is 0x53, the button, 0xFF, its check byte and the key position. A stream's first
// chunk carries the button, the event count and the count's check byte. Key positions follow four
// to a chunk from offset 8, with zero padding: six events fill offset 8 and half of offset 12.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonCommandBytes,
    testing::Values(
        ButtonCase{"left click is one single-key command", kTemplateMouseBtnLeft, 0,
                   {{0x53, 0, 0xFF, X(0xFF), 0xB5, 0}}},
        ButtonCase{"forward on button 5", kTemplateMouseBtn5F, 4, {{0x53, 4, 0xFF, X(0xFF), 0xB9, 0}}},
        ButtonCase{"play/pause key", 13, 2, {{0x53, 2, 0xFF, X(0xFF), 0xA1, 0}}},
        ButtonCase{"CPI cycle is the all-zero direct command", kTemplateDpiCycle, 6, {{0x53, 6, 0, 0, 0, 0}}},
        ButtonCase{"disable: one release of code 0 in three chunks", kTemplateKeyDisable, 5,
                   {{0x51, 0, 5, 1, X(1), 0x00},
                    {0x51, 4, 0, 0, 0, 0},
                    {0x51, 8, 0x00, 0x00, 0x00, 0x00},
                    {0x52, 0x80, 0, 0, 0, 0}}},
        ButtonCase{"copy on button 4", kTemplateCopy, 3,
                   {{0x51, 0, 3, 4, X(4), 0x03},
                    {0x51, 4, 0, 0, 0, 0},
                    {0x51, 8, 0x3A, 0x30, 0x30, 0x3A},  // L-CTRL, C, C, L-CTRL
                    {0x52, 0x80, 0, 0, 0, 0}}},
        ButtonCase{"double click", kTemplateMouseBtnLDBClick, 0,
                   {{0x51, 0, 0, 4, X(4), 0x05},
                    {0x51, 4, 0, 0, 0, 0},
                    {0x51, 8, 0xB5, 0xB5, 0xB5, 0xB5},
                    {0x52, 0x80, 0, 0, 0, 0}}},
        ButtonCase{"six events need a fourth chunk", kTemplateMax, 12,
                   {{0x51, 0, 12, 6, X(6), 0x13},
                    {0x51, 4, 0, 0, 0, 0},
                    {0x51, 8, 0x3C, 0x3D, 0x3D, 0x3C},  // L-ALT, Space, Space, L-ALT
                    {0x51, 12, 0x2F, 0x2F, 0x00, 0x00},  // X, X, padding
                    {0x52, 0x80, 0, 0, 0, 0}}}),
    [](const testing::TestParamInfo<ButtonCase>& param) { return "Case" + std::to_string(param.index); });

TEST(ButtonCommands, CountsAboveFortyAreCutToTheFortyThatExist)
{
    AssignmentTemplate t = TemplateOf(kTemplateCopy);
    t.EventCount = 250;
    const auto commands = ButtonCommands(t, 1);
    // Trace: 40 key bytes from offset 8 reach offset 48, giving 12 chunks, and the 0x52 end makes
    // 13.
    ASSERT_EQ(commands.size(), 13u);  // 48 stream bytes in 12 chunks, then the end
    EXPECT_EQ(commands[0][3], 40);
    EXPECT_EQ(commands[0][4], X(40));
}

TEST(ButtonCommands, KeyCodesBeyondTheTableGoOutAsNoKey)
{
    AssignmentTemplate t{};
    t.SingleKey = 200;
    // Key 200 is past the key table and goes out as 0x00.
    EXPECT_EQ(ButtonCommands(t, 0).front()[4], 0x00);
}

TEST(ModeCommand, CarriesFiveHundredHertzUntilFinal)
{
    ProfileRecord p = FactoryProfile(0);
    p.ReportRate = kRate1000;
    // Byte 1 is 0x04 until the final command, where the rate of 1000 gives 0x08.
    EXPECT_EQ(ModeCommand(p, false), (DeviceCommand{0x31, 0x04, 0x04, 0x20, 0, 0}));  // breathing speed 2
    EXPECT_EQ(ModeCommand(p, true)[1], 0x08);
}

TEST(ModeCommand, LightSelection)
{
    ProfileRecord p = FactoryProfile(0);
    p.BreathMode = 1;
    p.BreathSpeed = 0;
    p.Brightness = 1;
    const DeviceCommand breathSpeedZero = ModeCommand(p, false);
    p.BreathMode = 0;
    // Breathing at speed 0 yields the same bytes as standard mode.
    EXPECT_EQ(breathSpeedZero, ModeCommand(p, false)) << "breath with speed 0 is standard mode";
    EXPECT_EQ(breathSpeedZero[2], 0x01);
    EXPECT_EQ(breathSpeedZero[3], 0x00);

    p.Brightness = 3;
    const DeviceCommand bright = ModeCommand(p, false);
    p.BreathMode = 1;
    p.BreathSpeed = 3;
    const DeviceCommand breathing = ModeCommand(p, false);
    EXPECT_EQ(bright[2], 0x04);
    EXPECT_EQ(breathing[2], 0x04) << "brightness 3 and breathing share the light code";
    EXPECT_EQ(bright[3], 0x00);
    EXPECT_EQ(breathing[3], 0x40);

    p.MotionWakeup = 1;
    p.Brightness = 9;  // above 3 counts as 3
    p.BreathMode = 0;
    // Brightness 9 clamps to 3's 0x04, and motion wakeup adds 0x08, making 0x0C.
    EXPECT_EQ(ModeCommand(p, false)[2], 0x0C);
}

TEST(CpiLevelCommand, ColourFollowsTheIndicatorSetting)
{
    const ProfileRecord p = FactoryProfile(1);  // light colour 0, 9, 0
    // The colour's first byte goes out only when the indicator flag is true; otherwise it is 0.
    EXPECT_EQ(CpiLevelCommand(p, 2, true), (DeviceCommand{0xB2, 2, 9, 9, 0, 0x01}));
    EXPECT_EQ(CpiLevelCommand(p, 2, false), (DeviceCommand{0xB2, 2, 0, 9, 0, 0x01}));
    EXPECT_EQ(CpiLevelCommand(p, 5, false), (DeviceCommand{0xB2, 5, 0, 9, 0, 0x03}));
}

TEST(CpiLevelOrder, WritesTheCurrentLevelLast)
{
    ProfileRecord p = FactoryProfile(0);
    // The current level 1 is moved last. Level 5 already comes last, and an out-of-range 77 leaves
    // the plain order.
    EXPECT_EQ(CpiLevelOrder(p), (std::vector<int>{0, 2, 3, 4, 5, 1}));
    p.CurrentCpiLevel = 5;
    EXPECT_EQ(CpiLevelOrder(p), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    p.CurrentCpiLevel = 77;
    EXPECT_EQ(CpiLevelOrder(p), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

} // namespace
} // namespace halcyrix
