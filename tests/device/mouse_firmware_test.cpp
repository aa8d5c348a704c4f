/*
 * Tests MouseFirmware, the virtual mouse behind the receiver. It takes output reports made of the
 * command report id plus six command bytes and echoes each one. It reassembles button streams and
 * rejects malformed ones, and sends a 'b' confirmation after a mode command followed by a full
 * pass of CPI levels. A press of its CPI button produces a 'v' report naming the next level.
 */
#include "virtualmouse/mouse_firmware.h"

#include "device/profile_commands.h"
#include "profiles/assignment_templates.h"
#include "profiles/factory_profile.h"

#include <gtest/gtest.h>

namespace halcyrix {
namespace {

// Puts the report id in front of the six command bytes and returns the mouse's replies.
std::vector<InputReportData> Send(MouseFirmware& mouse, const DeviceCommand& c)
{
    std::array<std::uint8_t, 7> report{kCommandReportId};
    std::copy(c.begin(), c.end(), report.begin() + 1);
    return mouse.HandleOutputReport(report);
}

TEST(MouseFirmware, EchoesEveryCommand)
{
    MouseFirmware mouse;
    const auto replies = Send(mouse, {0x53, 2, 0, 0, 0, 0});
    ASSERT_EQ(replies.size(), 1u);
    // The echo starts with the command's code.
    EXPECT_EQ(replies[0][0], 0x53);
    EXPECT_EQ(mouse.ReceivedCommands().size(), 1u);
}

TEST(MouseFirmware, ReassemblesButtonStreams)
{
    MouseFirmware mouse;
    for (const auto& c : ButtonCommands(TemplateOf(kTemplateCopy), 3))
        Send(mouse, c);
    const FirmwareButton& b = mouse.Buttons()[3];
    EXPECT_EQ(b.kind, FirmwareButton::Kind::Sequence);
    EXPECT_EQ(b.eventCount, 4);
    // Button 3 now holds the four-event copy sequence.
    EXPECT_EQ(b.pressMask[0], 0x03);
    EXPECT_EQ(mouse.RejectedStreams(), 0);
}

TEST(MouseFirmware, RejectsMalformedStreams)
{
    struct Case {
        const char* what;
        void (*damage)(std::vector<DeviceCommand>&);
    };
    // Each case damages one thing: the count cases recompute the check byte so that only the count
    // is wrong, and the whole stream must then be rejected.
    const Case cases[] = {
        {"bad check byte", [](auto& cs) { cs[0][4] ^= 1; }},
        {"chunk out of order", [](auto& cs) { std::swap(cs[1], cs[2]); }},
        {"missing chunk", [](auto& cs) { cs.erase(cs.begin() + 1); }},
        {"button index 13", [](auto& cs) { cs[0][2] = 13; }},
        {"count above 40", [](auto& cs) { cs[0][3] = 41; cs[0][4] = CheckByteOf(41); }},
        {"count larger than the stream", [](auto& cs) { cs[0][3] = 9; cs[0][4] = CheckByteOf(9); }},
    };
    for (const Case& c : cases) {
        // A fresh mouse for each case keeps the rejected count at exactly one.
        MouseFirmware mouse;
        auto commands = ButtonCommands(TemplateOf(kTemplateCopy), 3);
        c.damage(commands);
        for (const auto& command : commands)
            Send(mouse, command);
        EXPECT_EQ(mouse.RejectedStreams(), 1) << c.what;
        EXPECT_EQ(mouse.Buttons()[3].kind, FirmwareButton::Kind::None) << c.what;
    }
}

TEST(MouseFirmware, ConfirmsAfterACompleteFirstPassOnly)
{
    MouseFirmware mouse;
    const ProfileRecord p = FactoryProfile(0);
    Send(mouse, ModeCommand(p, false));
    std::vector<InputReportData> last;
    for (const int level : CpiLevelOrder(p))
        last = Send(mouse, CpiLevelCommand(p, level, false));
    // The reply to the last level is the echo plus a 'b' confirmation.
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[1][0], 'b');
    // Level 1 is the factory profile's current level, which the pass writes last.
    EXPECT_EQ(mouse.CurrentLevel(), 1);

    // Levels without a mode command first are no pass.
    for (const int level : CpiLevelOrder(p))
        last = Send(mouse, CpiLevelCommand(p, level, false));
    // The second pass has no mode command ahead of it, so only the echo comes back.
    EXPECT_EQ(last.size(), 1u);
}

TEST(MouseFirmware, CpiButtonReportsTheNextLevel)
{
    MouseFirmware mouse;
    // The first press moves from level 1 to level 2.
    EXPECT_EQ(mouse.PressCpiButton(), (InputReportData{'v', 2, 0, 0, 0}));
    for (int i = 0; i < 3; ++i)
        mouse.PressCpiButton();
    // After three more presses reach 5, the next wraps to 0.
    EXPECT_EQ(mouse.PressCpiButton()[1], 0) << "wraps after level 5";
}

TEST(MouseFirmware, IgnoresReportsOfOtherIdsOrSizes)
{
    MouseFirmware mouse;
    // One report has the wrong id (4); the other is too short for a command.
    const std::uint8_t wrongId[] = {4, 0x53, 0, 0, 0, 0, 0};
    const std::uint8_t tooShort[] = {5, 0x53, 0};
    EXPECT_TRUE(mouse.HandleOutputReport(wrongId).empty());
    EXPECT_TRUE(mouse.HandleOutputReport(tooShort).empty());
    EXPECT_TRUE(mouse.ReceivedCommands().empty());
}

} // namespace
} // namespace halcyrix
