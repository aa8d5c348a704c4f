/*
 * Tests CommandChannel against a virtual receiver from DeviceFixture. It covers sending a six-byte
 * command and each way a send ends: acknowledged, timeout, write failed, short write, no receiver,
 * unplugged, quitting and busy. It also checks which input reports the channel accepts and how CPI
 * level reports reach program state through the level taker. The callback given to Send is told
 * one SendResult. Some ends are known before Send returns, while others need the event loop to
 * run, so tests either read the result at once or pump or run the application loop.
 */
#include "support/device_fixture.h"

#include "device/receiver_identity.h"
#include "state/cpi_level_reports.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace halcyrix::test {
namespace {

// A level command: after it, the firmware's level 0 holds {9, 0, 0, 4}, so byte 1 picks the level
// and bytes 2 to 5 are its data.
constexpr DeviceCommand kLevelCommand{0xB2, 0, 9, 0, 0, 4};
// A mode command; the waits below use it for the settle phase, which follows its acknowledgement.
constexpr DeviceCommand kModeCmd{0x31, 4, 2, 0x20, 0, 0};

using CommandChannelTest = DeviceFixture;

// Zero-pads the bytes into a full input report and hands it to the channel directly, without going
// through the controller.
void Report(CommandChannel& channel, std::initializer_list<std::uint8_t> bytes)
{
    std::array<std::uint8_t, kInputReportDataSize> data{};
    std::copy(bytes.begin(), bytes.end(), data.begin());
    channel.HandleInputReport(data);
}

TEST_F(CommandChannelTest, WithoutReceiverFailsAtOnceAndKeepsTheLastCommand)
{
    std::optional<SendResult> result;
    channel->Send(kLevelCommand, [&](SendResult r) { result = r; });
    // The callback ran before Send returned, and LastCommand stays default, so a send that found
    // no receiver is not recorded.
    EXPECT_EQ(result, SendResult::NoReceiver) << "decided before Send returned";
    EXPECT_EQ(channel->LastCommand(), DeviceCommand{});
}

TEST_F(CommandChannelTest, AcknowledgedCommandSucceedsAndReachesTheMouse)
{
    VirtualReceiver& r = PlugReceiver();
    EXPECT_EQ(Send(kLevelCommand), SendResult::Acknowledged);
    EXPECT_FALSE(channel->AckPending());
    EXPECT_FALSE(channel->Outstanding());
    // The receiver saw exactly this one command.
    EXPECT_EQ(Received(r), std::vector<DeviceCommand>{kLevelCommand});
    EXPECT_EQ(r.Firmware().Levels()[0], (FirmwareLevel{9, 0, 0, 4}));
}

TEST_F(CommandChannelTest, LateAcknowledgementIsHarmless)
{
    VirtualReceiver& r = PlugReceiver();
    // 600 ms is longer than the channel waits for an echo, so this send ends as a timeout.
    r.SetAckLatency(600);
    EXPECT_EQ(Send(kLevelCommand), SendResult::Timeout);
    Pump(300);  // the late echo arrives and clears a flag nobody waits for
    EXPECT_FALSE(channel->AckPending());
    r.SetAckLatency(0);
    EXPECT_EQ(Send(kLevelCommand), SendResult::Acknowledged) << "the next command works again";
}

TEST_F(CommandChannelTest, FailedOrShortWriteEndsAtOnceWithItsReason)
{
    VirtualReceiver& r = PlugReceiver();
    // No byte count means the write failed outright; 3 bytes is less than the full report.
    const std::pair<std::optional<std::size_t>, SendResult> cases[] = {
        {std::nullopt, SendResult::WriteFailed},
        {3, SendResult::ShortWrite},
    };
    for (const auto& [written, expected] : cases) {
        controller.ForceWriteResult(r, written);
        std::optional<SendResult> result;
        channel->Send(kLevelCommand, [&](SendResult sent) { result = sent; });
        EXPECT_EQ(result, expected);
        EXPECT_FALSE(channel->Outstanding());
    }
}

TEST_F(CommandChannelTest, AnyReportWithTheCommandsCodeAcknowledgesIt)
{
    VirtualReceiver& r = PlugReceiver();
    // With every automatic echo dropped, only the report sent 10 ms later can acknowledge; it
    // shares the code 0x51 but carries different data.
    r.DropAcknowledgements(-1);
    QTimer::singleShot(10, [&] { r.SendInputReport({0x51, 0xDE, 0xAD, 0xBE, 0xEF}); });
    EXPECT_EQ(Send({0x51, 0, 1, 2, 3, 4}), SendResult::Acknowledged);
}

TEST_F(CommandChannelTest, ReportsOfOtherKindsOrSizesAreDropped)
{
    VirtualReceiver& r = PlugReceiver();
    int confirmations = 0;
    QObject::connect(channel, &CommandChannel::ConfigurationConfirmed, [&] { ++confirmations; });
    // Report id 4 is dropped even at the right size.
    emit controller.InputReport(controller.DeviceOf(r), 4, QByteArray("b\0\0\0\0", 5));
    // Id 5 with only 4 bytes is dropped as well.
    emit controller.InputReport(controller.DeviceOf(r), 5, QByteArray("b\0\0\0", 4));
    EXPECT_EQ(confirmations, 0);
    // Only id 5 with 5 bytes starting with 'b' counts as a confirmation.
    emit controller.InputReport(controller.DeviceOf(r), 5, QByteArray("b\0\0\0\0", 5));
    EXPECT_EQ(confirmations, 1);
}

TEST_F(CommandChannelTest, WithoutACpiLevelTakerAReportWritesNothing)
{
    // The command-line companion reads the settings only: a CPI button
    // pressed during its write must leave the data folder alone.
    device->SetCpiLevelTaker({});
    PlugReceiver();
    // 0x76 is the CPI level report; with no taker set, level 3 changes neither the file nor
    // CurrentDpi.
    Report(*channel, {0x76, 3});
    EXPECT_FALSE(std::filesystem::exists(state.Folders.CurrentDpiIni()));
    EXPECT_EQ(state.CurrentDpi, -1);
}

// How a wait for the mouse ends: each event that can end it, arriving while
// the acknowledgement is awaited and while the settle time runs. The program's
// own event loop runs meanwhile, as it does in the program, so that a quit
// request is a real one; the link stops when that loop returns, as the
// program's does.
enum class During { Acknowledgement, Settle };
// Nothing lets the wait run to its own end: a timeout while awaiting acknowledgement, or the
// settle time running out.
enum class Event { Unplug, Quit, Nothing };

struct WaitCase {
    const char* what;
    During during;
    Event event;
    SendResult expected;
    int minMs;  // the result must not come earlier...
    int maxMs;  // ...nor later than this
};

class CommandWaitTest : public DeviceFixture {
protected:
    // The two fixture values match the lower bounds of 380 ms and 290 ms in the no-event cases
    // below.
    CommandWaitTest() : DeviceFixture({400, 300}) {}
};

class CommandWaitEndTest : public CommandWaitTest, public testing::WithParamInterface<WaitCase> {
protected:
    // Sends the case's command, makes the case's event happen 50 ms into the
    // wait, and runs the event loop until the command has ended.
    std::pair<std::optional<SendResult>, qint64> Run(const WaitCase& c)
    {
        VirtualReceiver& r = PlugReceiver();
        // Dropping echoes keeps the wait in the acknowledgement phase. Otherwise kModeCmd is
        // acknowledged at once and the event lands during settle.
        if (c.during == During::Acknowledgement)
            r.DropAcknowledgements(-1);
        QTimer event;
        event.setSingleShot(true);
        // Fires 50 ms into the wait; the 40 ms lower bounds leave room for timer slack.
        QObject::connect(&event, &QTimer::timeout, [&] {
            if (c.event == Event::Unplug)
                controller.Unplug(r);
            else if (c.event == Event::Quit)
                QCoreApplication::quit();
        });
        QTimer guard;  // ends the loop should the command never end
        guard.setSingleShot(true);
        // exit(1) returns from exec with no result, so a wait that never ends fails the test
        // instead of hanging it.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        QObject watching;  // the program's wiring, for this run only
        // The connection belongs to `watching`, which dies when Run returns, so a quit in one case
        // cannot stop the device in another.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &watching,
                         [this] { device->Stop(); });

        std::optional<SendResult> result;
        qint64 elapsed = -1;
        QElapsedTimer clock;
        clock.start();
        channel->Send(c.during == During::Settle ? kModeCmd : kLevelCommand, [&](SendResult sent) {
            result = sent;
            elapsed = clock.elapsed();
            // Leaves exec as soon as the command has ended, so `elapsed` marks when the result
            // arrived.
            QCoreApplication::exit(0);
        });
        event.start(50);
        guard.start(3000);
        // Blocks until the callback, a quit request or the guard ends the loop.
        QCoreApplication::exec();
        return {result, elapsed};
    }
};

TEST_P(CommandWaitEndTest, EndsOnItsOwnConditionWithItsReason)
{
    const WaitCase& c = GetParam();
    const auto [result, elapsed] = Run(c);
    EXPECT_EQ(result, c.expected);
    EXPECT_GE(elapsed, c.minMs);
    EXPECT_LE(elapsed, c.maxMs);
}

// Unplug and Quit must end the wait within 40 to 250 ms of starting, whichever phase they
// interrupt; the two Nothing cases end on the channel's own timing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandWaitEndTest,
    testing::Values(
        WaitCase{"UnplugAwaitingAcknowledgement", During::Acknowledgement, Event::Unplug, SendResult::Unplugged, 40, 250},
        WaitCase{"QuitAwaitingAcknowledgement", During::Acknowledgement, Event::Quit, SendResult::Quitting, 40, 250},
        WaitCase{"NoAcknowledgement", During::Acknowledgement, Event::Nothing, SendResult::Timeout, 380, 1500},
        WaitCase{"UnplugDuringSettle", During::Settle, Event::Unplug, SendResult::Unplugged, 40, 250},
        WaitCase{"QuitDuringSettle", During::Settle, Event::Quit, SendResult::Quitting, 40, 250},
        WaitCase{"SettleRunsOut", During::Settle, Event::Nothing, SendResult::Acknowledged, 290, 1500}),
    [](const testing::TestParamInfo<WaitCase>& param) { return std::string(param.param.what); });

TEST_F(CommandWaitTest, ASendFromInsideAWaitFailsBusyAndLeavesTheWaitAlone)
{
    VirtualReceiver& r = PlugReceiver();
    r.SetAckLatency(100);
    std::optional<SendResult> nested;
    // Sent 20 ms in, while the first command still waits 100 ms for its echo.
    QTimer::singleShot(20, [&] { channel->Send(kModeCmd, [&](SendResult sent) { nested = sent; }); });
    EXPECT_EQ(Send(kLevelCommand), SendResult::Acknowledged) << "the first command's wait is undisturbed";
    EXPECT_EQ(nested, SendResult::Busy);
    // Busy was decided before any write, so the receiver saw only the first command.
    EXPECT_EQ(Received(r), std::vector<DeviceCommand>{kLevelCommand}) << "no bytes of the second command went out";
}

TEST_F(CommandWaitTest, AnEventLoopThatReturnsLeavesTheNextCommandFree)
{
    // A caller may wait for each command by running the application's loop
    // and leaving it, as the benchmark's rounds do: that is no end of the
    // program.
    VirtualReceiver& r = PlugReceiver();
    // Each round runs the application loop and leaves it, so a later Send must not take that
    // return as a quit.
    for (int round = 0; round < 3; ++round) {
        std::optional<SendResult> result;
        channel->Send(kLevelCommand, [&](SendResult sent) {
            result = sent;
            QCoreApplication::exit(0);
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(3000);
        // Skips exec if the result was decided during Send; otherwise exec would run until the
        // guard.
        if (!result)
            QCoreApplication::exec();
        EXPECT_EQ(result, SendResult::Acknowledged) << "round " << round + 1;
    }
    EXPECT_EQ(Received(r).size(), 3u);
}

TEST_F(CommandWaitTest, AfterStopEveryCommandEndsAsQuitting)
{
    PlugReceiver();
    // After Stop, every send ends as Quitting at once, and the receiver has been released.
    device->Stop();
    std::optional<SendResult> result;
    channel->Send(kLevelCommand, [&](SendResult sent) { result = sent; });
    EXPECT_EQ(result, SendResult::Quitting);
    EXPECT_FALSE(link->ReceiverPresent()) << "the receiver was checked in";
}

class CpiLevelReportTest : public DeviceFixture {
protected:
    CpiLevelReportTest()
    {
        // The firmware never confirms, so a write leaves its resend pending, which the level
        // report test relies on.
        PlugReceiver().Firmware().SetConfirmsConfiguration(false);
        state.Settings.CurrentProfile = 2;
        state.Profiles.ActiveProfile = 2;
        // Counts a refresh each time TakeReportedCpiLevel reports that the screen needs one.
        device->SetCpiLevelTaker([this](std::uint8_t level) {
            if (TakeReportedCpiLevel(state, level))
                ++refreshes;
        });
    }
    int refreshes = 0;
};

TEST_F(CpiLevelReportTest, NewLevelIsRememberedAndShown)
{
    // Level 4 lands in CurrentDpi, the stored current DPI and the current profile's table entry.
    Report(*channel, {0x76, 4});
    EXPECT_EQ(state.CurrentDpi, 4);
    EXPECT_EQ(ReadCurrentDpi(state.Folders), 4);
    EXPECT_EQ(state.Profiles.Table[2].CurrentCpiLevel, 4);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(CpiLevelReportTest, RepeatedLevelChangesNothingButConfirms)
{
    // Without confirmation from the firmware, this write leaves a resend pending.
    WriteModeAndLevels(false);
    ASSERT_TRUE(writer->ResendPending());
    // The reported level equals the known one, so nothing is stored or refreshed, yet the report
    // still clears the pending resend.
    state.CurrentDpi = 1;
    Report(*channel, {0x76, 1});
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(std::filesystem::exists(state.Folders.CurrentDpiIni()));
    EXPECT_FALSE(writer->ResendPending()) << "level 1 is the applied profile's level";
}

TEST_F(CpiLevelReportTest, LevelSixOrMoreIsIgnored)
{
    // Only levels 0 to 5 are taken; the table keeps its level of 1.
    Report(*channel, {0x76, 6});
    EXPECT_EQ(state.CurrentDpi, -1);
    EXPECT_EQ(state.Profiles.Table[2].CurrentCpiLevel, 1);
}

TEST_F(CpiLevelReportTest, WhileProfilesAreBusyNothingChanges)
{
    // While profiles are busy, a report is ignored altogether.
    state.Profiles.ProfileBusy = true;
    Report(*channel, {0x76, 3});
    EXPECT_EQ(state.CurrentDpi, -1);
    EXPECT_EQ(state.Profiles.Table[2].CurrentCpiLevel, 1);
}

TEST_F(CpiLevelReportTest, OtherProfileOnScreenIsNotRefreshed)
{
    // The table entry for the current profile is updated, but no refresh is asked for since
    // profile 0 is on screen.
    state.Profiles.ActiveProfile = 0;
    Report(*channel, {0x76, 5});
    EXPECT_EQ(state.Profiles.Table[2].CurrentCpiLevel, 5);
    EXPECT_EQ(refreshes, 0);
}

} // namespace
} // namespace halcyrix::test
