#include "support/device_fixture.h"

#include "app/default_identity.h"

#include <QElapsedTimer>
#include <QTimer>

namespace halcyrix::test {
namespace {

constexpr DeviceCommand kLevelCommand{0xB2, 0, 9, 0, 0, 4};
constexpr DeviceCommand kModeCmd{0x31, 4, 2, 0x20, 0, 0};

using CommandChannelTest = DeviceFixture;

void Report(CommandChannel& channel, std::initializer_list<std::uint8_t> bytes)
{
    std::array<std::uint8_t, kInputReportDataSize> data{};
    std::copy(bytes.begin(), bytes.end(), data.begin());
    channel.HandleInputReport(data);
}

TEST_F(CommandChannelTest, WithoutReceiverFailsAtOnceAndKeepsTheLastCommand)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(channel->SendDeviceCommand(kLevelCommand));
    EXPECT_LT(clock.elapsed(), 50);
    EXPECT_EQ(channel->LastCommand(), DeviceCommand{});
}

TEST_F(CommandChannelTest, AcknowledgedCommandSucceedsAndReachesTheMouse)
{
    VirtualReceiver& r = PlugReceiver();
    EXPECT_TRUE(channel->SendDeviceCommand(kLevelCommand));
    EXPECT_FALSE(channel->AckPending());
    EXPECT_EQ(Received(r), std::vector<DeviceCommand>{kLevelCommand});
    EXPECT_EQ(r.Firmware().Levels()[0], (FirmwareLevel{9, 0, 0, 4}));
}

TEST_F(CommandChannelTest, MissingAcknowledgementTimesOut)
{
    VirtualReceiver& r = PlugReceiver();
    r.DropAcknowledgements(1);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(channel->SendDeviceCommand(kLevelCommand));
    EXPECT_GE(clock.elapsed(), 380);
    EXPECT_TRUE(channel->SendDeviceCommand(kLevelCommand)) << "the next command works again";
}

TEST_F(CommandChannelTest, LateAcknowledgementIsHarmless)
{
    VirtualReceiver& r = PlugReceiver();
    r.SetAckLatency(600);
    EXPECT_FALSE(channel->SendDeviceCommand(kLevelCommand));
    Pump(300);  // the late echo arrives and clears a flag nobody waits for
    EXPECT_FALSE(channel->AckPending());
    r.SetAckLatency(0);
    EXPECT_TRUE(channel->SendDeviceCommand(kLevelCommand));
}

TEST_F(CommandChannelTest, FailedOrShortWriteReturnsWithoutWaiting)
{
    VirtualReceiver& r = PlugReceiver();
    for (const std::optional<std::size_t> result : {std::optional<std::size_t>{}, std::optional<std::size_t>{3}}) {
        controller.ForceWriteResult(r, result);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(channel->SendDeviceCommand(kLevelCommand));
        EXPECT_LT(clock.elapsed(), 100);
    }
}

TEST_F(CommandChannelTest, UnplugDuringTheWaitEndsItAtOnce)
{
    VirtualReceiver& r = PlugReceiver();
    r.DropAcknowledgements(-1);
    QTimer::singleShot(50, [&] { controller.Unplug(r); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(channel->SendDeviceCommand(kLevelCommand));
    EXPECT_LT(clock.elapsed(), 300);
}

TEST_F(CommandChannelTest, ModeCommandWaitsTheSettleTime)
{
    PlugReceiver();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(channel->SendDeviceCommand(kModeCmd));
    EXPECT_GE(clock.elapsed(), 5);
}

TEST_F(CommandChannelTest, AnyReportWithTheCommandsCodeAcknowledgesIt)
{
    VirtualReceiver& r = PlugReceiver();
    r.DropAcknowledgements(-1);
    QTimer::singleShot(10, [&] { r.SendInputReport({0x51, 0xDE, 0xAD, 0xBE, 0xEF}); });
    EXPECT_TRUE(channel->SendDeviceCommand({0x51, 0, 1, 2, 3, 4}));
}

TEST_F(CommandChannelTest, ReportsOfOtherKindsOrSizesAreDropped)
{
    VirtualReceiver& r = PlugReceiver();
    int confirmations = 0;
    QObject::connect(channel.get(), &CommandChannel::ConfigurationConfirmed, [&] { ++confirmations; });
    emit controller.InputReport(controller.DeviceOf(r), 4, QByteArray("b\0\0\0\0", 5));
    emit controller.InputReport(controller.DeviceOf(r), 5, QByteArray("b\0\0\0", 4));
    EXPECT_EQ(confirmations, 0);
    emit controller.InputReport(controller.DeviceOf(r), 5, QByteArray("b\0\0\0\0", 5));
    EXPECT_EQ(confirmations, 1);
}

class CpiLevelReportTest : public DeviceFixture {
protected:
    CpiLevelReportTest()
    {
        PlugReceiver().Firmware().SetConfirmsConfiguration(false);
        state.Settings.CurrentProfile = 2;
        state.Profiles.ActiveProfile = 2;
        QObject::connect(writer.get(), &ProfileWriter::CpiLevelChanged, [this] { ++refreshes; });
    }
    int refreshes = 0;
};

TEST_F(CpiLevelReportTest, NewLevelIsRememberedAndShown)
{
    Report(*channel, {0x76, 4});
    EXPECT_EQ(state.CurrentDpi, 4);
    EXPECT_EQ(ReadCurrentDpi(state.Folders), 4);
    EXPECT_EQ(state.Profiles.Table[2].CurrentCpiLevel, 4);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(CpiLevelReportTest, RepeatedLevelChangesNothingButConfirms)
{
    writer->WriteModeAndLevels(false);
    ASSERT_TRUE(writer->ResendPending());
    state.CurrentDpi = 1;
    Report(*channel, {0x76, 1});
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(std::filesystem::exists(state.Folders.CurrentDpiIni()));
    EXPECT_FALSE(writer->ResendPending()) << "level 1 is the applied profile's level";
}

TEST_F(CpiLevelReportTest, LevelSixOrMoreIsIgnored)
{
    Report(*channel, {0x76, 6});
    EXPECT_EQ(state.CurrentDpi, -1);
    EXPECT_EQ(state.Profiles.Table[2].CurrentCpiLevel, 1);
}

TEST_F(CpiLevelReportTest, WhileProfilesAreBusyNothingChanges)
{
    state.Profiles.ProfileBusy = true;
    Report(*channel, {0x76, 3});
    EXPECT_EQ(state.CurrentDpi, -1);
    EXPECT_EQ(state.Profiles.Table[2].CurrentCpiLevel, 1);
}

TEST_F(CpiLevelReportTest, OtherProfileOnScreenIsNotRefreshed)
{
    state.Profiles.ActiveProfile = 0;
    Report(*channel, {0x76, 5});
    EXPECT_EQ(state.Profiles.Table[2].CurrentCpiLevel, 5);
    EXPECT_EQ(refreshes, 0);
}

} // namespace
} // namespace halcyrix::test
