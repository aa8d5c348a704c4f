/*
 * Tests what the profile writer sends to a virtual receiver, in what order, and how its resend
 * timer behaves. Each test starts with one receiver plugged in. Write, Apply and
 * WriteModeAndLevels start the work, and Received lists the commands the virtual firmware got.
 * After an acknowledged write, the writer keeps a resend pending and its timer armed. Each timer
 * pass repeats the mode command and six level commands, seven in all, until an input report
 * confirms; the next pass then sends one final mode and leaves the timer stopped. The Apply tests
 * check saved files and lock calls, and a table walks the desktop wheel and trail settings.
 */
#include "support/device_fixture.h"
#include "support/expected_commands.h"

#include "device/profile_commands.h"
#include "platform/ini_file.h"
#include "profiles/assignment_templates.h"
#include "profiles/profile_storage.h"

#include <QTimer>

namespace halcyrix::test {
namespace {

class ProfileWriterTest : public DeviceFixture {
protected:
    // The DeviceFixture base is built before this initialiser runs, so every test starts holding
    // the receiver plugged here.
    ProfileWriterTest() : receiver(PlugReceiver()) {}

    // One tick of the resend timer, waited for.
    void Tick()
    {
        // Calls the timer's slot directly instead of waiting for the timer; a failed ASSERT ends
        // only Tick, and the test goes on with the state left behind.
        writer->TimerDeviceResendTimer();
        ASSERT_TRUE(PumpUntil([&] { return !writer->Running(); }));
    }

    // Tests that unplug this receiver do not use the reference afterwards.
    VirtualReceiver& receiver;
};

TEST_F(ProfileWriterTest, FactoryProfileGoesOutByteForByte)
{
    // Without confirmation the resend stays pending, so the checks below can see the timer armed.
    receiver.Firmware().SetConfirmsConfiguration(false);
    EXPECT_EQ(Write(), SendResult::Acknowledged);
    // With the profiles untouched, the receiver gets exactly the commands of factory profile 0, in
    // order.
    EXPECT_EQ(Received(receiver), FactoryProfileCommands(0));
    EXPECT_TRUE(writer->ResendPending());
    EXPECT_TRUE(writer->ResendTimer().isActive());
    EXPECT_EQ(receiver.Firmware().RejectedStreams(), 0);
}

TEST_F(ProfileWriterTest, TheMouseEndsUpWithTheProfile)
{
    // Profile 3 is made active and changed, so what reaches the mouse comes from it and not from
    // profile 0.
    state.Profiles.ActiveProfile = 3;
    ProfileRecord& p = state.Profiles.Table[3];
    p.Buttons[3].Template = TemplateOf(kTemplateCopy);
    p.ReportRate = kRate1000;
    ASSERT_TRUE(Apply().has_value());
    // The firmware is left confirming, so the pending resend ends once its confirmation arrives.
    ASSERT_TRUE(PumpUntil([&] { return !writer->ResendPending(); })) << "the \"b\" confirmation arrives";
    Tick();  // the next tick sends the final mode

    const MouseFirmware& mouse = receiver.Firmware();
    EXPECT_EQ(mouse.ReportRate(), 0x08);
    const FirmwareButton& copy = mouse.Buttons()[3];
    // The copy template reaches the firmware as a sequence of four event codes.
    EXPECT_EQ(copy.kind, FirmwareButton::Kind::Sequence);
    EXPECT_EQ(copy.eventCodes, (std::vector<std::uint8_t>{0x3A, 0x30, 0x30, 0x3A}));
    EXPECT_EQ(mouse.Buttons()[0].singleKey, 0xB5);
    EXPECT_EQ(mouse.CurrentLevel(), 1) << "the current level is written last";
    EXPECT_FALSE(writer->ResendTimer().isActive()) << "not re-armed after the final mode";
}

TEST_F(ProfileWriterTest, ApplyMakesTheActiveProfileCurrentAndSavesEverything)
{
    state.Profiles.ActiveProfile = 2;
    state.Settings.DpiIndicator = 1;
    state.Profiles.Table[2].Brightness = 3;
    const auto outcome = Apply();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->SettingsSaved);
    EXPECT_TRUE(outcome->ProfilesSaved);
    EXPECT_EQ(outcome->Device, SendResult::Acknowledged);

    // The active profile becomes the current profile both in memory and in the config file.
    EXPECT_EQ(state.Settings.CurrentProfile, 2);
    const IniFile config(state.Folders.ConfigIni());
    EXPECT_EQ(config.ReadString("Setting", "CurrentProfile"), "2");
    EXPECT_EQ(config.ReadString("Setting", "DPI Indicator"), "1");
    // All five profile files are written, not only the active one.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(std::filesystem::exists(ProfileFilePath(state.Folders.ProfileFolder(), i))) << i;
    const auto saved = ParseProfileImage(ReadBytes(ProfileFilePath(state.Folders.ProfileFolder(), 2)));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->Brightness, 3);
    // The lock got false when the apply began and true when it ended.
    EXPECT_EQ(lock.calls, (std::vector<bool>{false, true}));
    EXPECT_FALSE(state.Profiles.ProfileBusy);
}

TEST_F(ProfileWriterTest, ProfilesStayBusyAndTheWindowLockedUntilTheWriteEnds)
{
    std::optional<ApplyOutcome> outcome;
    // ApplyProfile returns before the write ends; the callback records the outcome.
    ApplyProfile(state, *writer, lock, desktop, [&](const ApplyOutcome& o) { outcome = o; });
    // Right after the call, profiles are busy and only the first lock call has been made.
    EXPECT_TRUE(state.Profiles.ProfileBusy);
    EXPECT_EQ(lock.calls, std::vector<bool>{false});
    ASSERT_TRUE(PumpUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(state.Profiles.ProfileBusy);
    EXPECT_EQ(lock.calls, (std::vector<bool>{false, true}));
}

TEST_F(ProfileWriterTest, ApplyTellsWhichStepFailed)
{
    // No receiver, so the device step ends with NoReceiver.
    controller.Unplug(receiver);
    std::filesystem::create_directories(state.Folders.ProfileFolder());
    std::filesystem::create_directory(ProfileFilePath(state.Folders.ProfileFolder(), 4));  // cannot be replaced
    const auto outcome = Apply();
    ASSERT_TRUE(outcome.has_value());
    // Each step runs whatever the others did: settings still save, while the profile save reports
    // its failure.
    EXPECT_TRUE(outcome->SettingsSaved);
    EXPECT_FALSE(outcome->ProfilesSaved);
    EXPECT_EQ(outcome->Device, SendResult::NoReceiver);
    EXPECT_TRUE(std::filesystem::exists(ProfileFilePath(state.Folders.ProfileFolder(), 0)))
        << "the other files are saved all the same";
    // Nothing was sent, so no resend is armed.
    EXPECT_FALSE(writer->ResendTimer().isActive());
    EXPECT_EQ(lock.calls, (std::vector<bool>{false, true}));
}

TEST_F(ProfileWriterTest, FailedButtonWriteSkipsModeAndLevels)
{
    receiver.Firmware().SetConfirmsConfiguration(false);
    // Acknowledgements are dropped, so the very first command times out.
    receiver.DropAcknowledgements(-1);
    EXPECT_EQ(Write(), SendResult::Timeout);
    EXPECT_EQ(Received(receiver).size(), 1u) << "the sequence stops at the first failure";
    // A failed write arms no resend.
    EXPECT_FALSE(writer->ResendTimer().isActive());
}

TEST_F(ProfileWriterTest, ResendsModeAndLevelsUntilConfirmed)
{
    receiver.Firmware().SetConfirmsConfiguration(false);
    ASSERT_EQ(Write(), SendResult::Acknowledged);
    // The size of the first write, from which each later pass is measured.
    const std::size_t firstWrite = Received(receiver).size();

    // No confirmation: each tick repeats mode (500 Hz) and the six levels.
    for (std::size_t pass = 1; pass <= 2; ++pass) {
        Tick();
        // Each pass adds seven commands: after two passes the count is firstWrite + 14.
        EXPECT_EQ(Received(receiver).size(), firstWrite + 7 * pass);
        // The first command of each pass has 0x04 as its second byte, as the final mode command
        // below does.
        EXPECT_EQ(Received(receiver)[firstWrite + 7 * (pass - 1)][1], 0x04);
        EXPECT_TRUE(writer->ResendTimer().isActive());
    }

    // The mouse reports the applied level: confirmed, then one final mode.
    receiver.SendInputReport({0x76, 1, 0, 0, 0});
    EXPECT_FALSE(writer->ResendPending());
    Tick();
    // Two passes of seven plus one final mode command make firstWrite + 15.
    EXPECT_EQ(Received(receiver).size(), firstWrite + 15u);
    EXPECT_EQ(Received(receiver).back(), (DeviceCommand{0x31, 0x04, 0x04, 0x20, 0, 0}));
    EXPECT_FALSE(writer->ResendTimer().isActive());
}

TEST_F(ProfileWriterTest, EachResendReadsTheProfileAsItIsThen)
{
    receiver.Firmware().SetConfirmsConfiguration(false);
    ASSERT_EQ(Write(), SendResult::Acknowledged);
    const std::size_t firstWrite = Received(receiver).size();
    // The colour is changed after the write, so the next pass must carry the new colour.
    state.CurrentRecord().LightColor = {2, 3, 4};
    Tick();
    // Index firstWrite + 1 is the first level command after the pass's mode command; its bytes 2,
    // 3 and 4 are the new colour.
    EXPECT_EQ(Received(receiver)[firstWrite + 1], (DeviceCommand{0xB2, 0, 2, 3, 4, 0x04}));
}

TEST_F(ProfileWriterTest, UnplugStopsResending)
{
    receiver.Firmware().SetConfirmsConfiguration(false);
    ASSERT_EQ(Write(), SendResult::Acknowledged);
    ASSERT_TRUE(writer->ResendPending());
    // Unplugging alone clears the pending resend and stops the timer, with no tick needed.
    controller.Unplug(receiver);
    EXPECT_FALSE(writer->ResendPending());
    EXPECT_FALSE(writer->ResendTimer().isActive());
}

TEST_F(ProfileWriterTest, UnplugDuringAWriteEndsItAtOnce)
{
    receiver.DropAcknowledgements(-1);
    // Fires after 30 ms, while Write is still waiting for an acknowledgement that never comes.
    QTimer::singleShot(30, [&] { controller.Unplug(receiver); });
    EXPECT_EQ(Write(), SendResult::Unplugged);
    EXPECT_FALSE(writer->Running());
}

TEST_F(ProfileWriterTest, AWriteAskedForDuringATimerPassWaitsItsTurn)
{
    receiver.Firmware().SetConfirmsConfiguration(false);
    ASSERT_EQ(Write(), SendResult::Acknowledged);
    const std::size_t firstWrite = Received(receiver).size();

    // The user presses Apply while the pass waits for the mouse.
    writer->TimerDeviceResendTimer();
    ASSERT_TRUE(writer->Running());
    std::optional<SendResult> applied;
    writer->Write([&](SendResult result) { applied = result; });
    // Only the pass's first command has gone out; the write waits until the pass ends.
    EXPECT_EQ(Received(receiver).size(), firstWrite + 1) << "nothing of the write interleaves with the pass";
    ASSERT_TRUE(PumpUntil([&] { return applied.has_value(); }));
    EXPECT_EQ(applied, SendResult::Acknowledged);
    const auto& sent = Received(receiver);
    // firstWrite for the first write, seven for the pass, then firstWrite again for the queued
    // write.
    ASSERT_EQ(sent.size(), firstWrite + 7 + firstWrite) << "the pass finished, then the whole profile was written once";
    EXPECT_EQ(std::vector<DeviceCommand>(sent.begin() + firstWrite + 7, sent.end()), FactoryProfileCommands(0));
    // Still unconfirmed, so the queued write arms the timer again.
    EXPECT_TRUE(writer->ResendTimer().isActive());
}

TEST_F(ProfileWriterTest, WritesAskedForTogetherGoOutOnceForAll)
{
    receiver.Firmware().SetConfirmsConfiguration(false);
    std::vector<SendResult> results;
    const auto record = [&](SendResult result) { results.push_back(result); };
    // The first call starts a write; the second and third arrive while it is running.
    writer->Write(record);
    writer->Write(record);
    writer->Write(record);
    ASSERT_TRUE(PumpUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(Received(receiver).size(), 2 * FactoryProfileCommands(0).size())
        << "the first write, then one for the two that waited";
    EXPECT_EQ(results, std::vector<SendResult>(3, SendResult::Acknowledged));
}

TEST_F(ProfileWriterTest, CpiIndicatorOnSendsEachLevelsOwnColour)
{
    state.Settings.DpiIndicator = 1;
    EXPECT_EQ(WriteModeAndLevels(false), SendResult::Acknowledged);
    const auto& sent = Received(receiver);
    ASSERT_EQ(sent.size(), 7u);
    // sent[1] is the first level command and sent[6] the sixth.
    EXPECT_EQ(sent[1], (DeviceCommand{0xB2, 0, 9, 0, 0, 0x04}));
    EXPECT_EQ(sent[6], (DeviceCommand{0xB2, 1, 9, 4, 0, 0x00}));
}

// A profile's wheel and trail values, what the fake desktop reports (nullopt when the read fails),
// and the writes expected.
struct DesktopCase {
    const char* what;
    int wheelLines;
    int trails;
    bool trailsOn;
    std::optional<int> desktopWheel;
    std::optional<int> desktopTrails;
    std::vector<int> wheelWrites;
    std::vector<int> trailWrites;
};

TEST(ApplyWindowsMouseSettings, Cases)
{
    // A wheel of 5 against 3 is written, while equal values, 0, 11 and a failed read write
    // nothing. With trails off, 0 is written even though the desktop reports 0. Trails of 4 turned
    // on are written as 5, and nothing is written when 5 is already there or the read fails.
    const DesktopCase cases[] = {
        {"wheel differs", 5, 6, false, 3, 0, {5}, {0}},
        {"wheel equal", 3, 6, false, 3, 0, {}, {0}},
        {"wheel 0 untouched", 0, 6, false, 3, 0, {}, {0}},
        {"wheel 11 untouched", 11, 6, false, 3, 0, {}, {0}},
        {"wheel read fails", 5, 6, false, std::nullopt, 0, {}, {0}},
        {"trails on", 3, 4, true, 3, 0, {}, {5}},
        {"trails already as wanted", 3, 4, true, 3, 5, {}, {}},
        {"trails read fails", 3, 4, true, 3, std::nullopt, {}, {}},
    };
    for (const DesktopCase& c : cases) {
        // A fresh fake for each case, so writes from one case do not count in the next.
        FakeDesktop desktop;
        desktop.wheel = c.desktopWheel;
        desktop.trails = c.desktopTrails;
        ProfileRecord p{};
        p.WheelScrollLines = c.wheelLines;
        p.PointerTrails = c.trails;
        p.PointerTrailsOn = c.trailsOn;
        ApplyWindowsMouseSettings(desktop, p);
        EXPECT_EQ(desktop.wheelWrites, c.wheelWrites) << c.what;
        EXPECT_EQ(desktop.trailWrites, c.trailWrites) << c.what;
    }
}

} // namespace
} // namespace halcyrix::test
