/*
 * Tests WriteAndConfirm, which runs a profile write and then waits for the mouse to confirm it. It
 * reports through a written callback once the write is acknowledged and through an end callback
 * carrying a ConfirmedWrite. The fixture records what these callbacks saw into a Wait. Parameter
 * tables cover the ways a wait ends when the mouse does not take the profile, and the two deadline
 * policies that apply while the write is still being sent.
 */
#include "support/device_fixture.h"

#include "device/confirmed_write.h"

#include <QObject>

#include <memory>

namespace halcyrix::test {
namespace {

// How one wait went, as its callbacks saw it.
struct Wait {
    // Set by the end callback; a second end fails the test.
    std::optional<ConfirmedWrite> End;
    int WrittenCalls = 0;
    bool WrittenBeforeEnd = false;
    // Whether the profile writer was still sending when the end was told.
    bool WriterRunningAtEnd = false;
};

class ConfirmedWriteTest : public DeviceFixture {
protected:
    // Plugs a receiver for every test and makes resends come every 30 ms.
    ConfirmedWriteTest() : receiver(PlugReceiver())
    {
        // Resends come quickly, so that a wait sees several of them.
        writer->ResendTimer().setInterval(30);
    }

    // Starts a wait on a write of the applied profile; `afterWritten` runs
    // once the write is acknowledged.
    void Start(int timeoutMs, DeadlineInWrite deadline, std::function<void()> afterWritten = {})
    {
        // The write step calls writer->Write, the written step counts calls and then runs
        // `afterWritten`, and the end step records the outcome along with the state at that
        // moment.
        WriteAndConfirm(
            *device, *context, timeoutMs, deadline, [this](ProfileWriter::Done done) { writer->Write(std::move(done)); },
            [this, afterWritten = std::move(afterWritten)] {
                ++wait.WrittenCalls;
                if (afterWritten)
                    afterWritten();
            },
            [this](const ConfirmedWrite& end) {
                EXPECT_FALSE(wait.End.has_value()) << "told twice";
                wait.End = end;
                wait.WrittenBeforeEnd = wait.WrittenCalls > 0;
                wait.WriterRunningAtEnd = writer->Running();
            });
    }

    // Pumps events for up to 10 s until an end has been told.
    bool Ended() { return PumpUntil([&] { return wait.End.has_value(); }, 10000); }

    VirtualReceiver& receiver;
    // The wait is tied to this object; destroying it silences the callbacks.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    Wait wait;
};

TEST_F(ConfirmedWriteTest, IsConfirmedOnlyOnceTheMouseHasTheReportRate)
{
    // A rate of 1000 goes out only in the final mode command, so seeing it in the firmware shows
    // the final command was sent before the confirmation.
    state.CurrentRecord().ReportRate = kRate1000;
    Start(5000, DeadlineInWrite::EndsTheWait);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(wait.End, ConfirmedWrite{ConfirmedWriteEnd::Confirmed});
    EXPECT_EQ(receiver.Firmware().ReportRate(), kRate1000) << "the final mode went out before the answer";
    EXPECT_EQ(wait.WrittenCalls, 1);
    EXPECT_TRUE(wait.WrittenBeforeEnd);
}

// How a wait ends when the mouse does not take the profile whole.
struct NotTaken {
    const char* Name;
    bool Confirms;
    // Before runs ahead of Start; AfterWritten runs once the write is acknowledged.
    std::function<void(VirtualReceiver&, InProcessHidController&)> Before;
    std::function<void(VirtualReceiver&, InProcessHidController&)> AfterWritten;
    // The ConfirmedWrite expected at the end, and whether the written callback should have run.
    ConfirmedWrite Told;
    bool Written;
};

// Lets gtest print the row's name in failure messages.
void PrintTo(const NotTaken& row, std::ostream* out) { *out << row.Name; }

class ConfirmedWriteNotTaken : public ConfirmedWriteTest, public testing::WithParamInterface<NotTaken> {};

TEST_P(ConfirmedWriteNotTaken, IsToldAsWhatHappened)
{
    const NotTaken& row = GetParam();
    receiver.Firmware().SetConfirmsConfiguration(row.Confirms);
    if (row.Before)
        row.Before(receiver, controller);
    const auto after = row.AfterWritten;
    Start(1500, DeadlineInWrite::EndsTheWait, [this, after] {
        if (after)
            after(receiver, controller);
    });
    ASSERT_TRUE(Ended());
    EXPECT_EQ(wait.End, row.Told);
    EXPECT_EQ(wait.WrittenCalls, row.Written ? 1 : 0);
}

// With no confirmation the wait times out. Echoes dropped after the write end the wait as
// PassFailed with Timeout. Echoes dropped before the write end it as WriteFailed, without a
// written call. An unplug during the wait ends it as Unplugged, and an unplug during the write
// ends it as WriteFailed with Unplugged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfirmedWriteNotTaken,
    testing::Values(
        NotTaken{"NoConfirmation", false, {}, {}, {ConfirmedWriteEnd::TimedOut}, true},
        NotTaken{"AResendNotAcknowledged", false, {},
                 [](VirtualReceiver& r, InProcessHidController&) { r.DropAcknowledgements(-1); },
                 {ConfirmedWriteEnd::PassFailed, SendResult::Timeout, false}, true},
        NotTaken{"TheReportRateNotAcknowledged", true, {},
                 [](VirtualReceiver& r, InProcessHidController&) { r.DropAcknowledgements(-1); },
                 {ConfirmedWriteEnd::PassFailed, SendResult::Timeout, true}, true},
        NotTaken{"TheButtonsNotAcknowledged", true,
                 [](VirtualReceiver& r, InProcessHidController&) { r.DropAcknowledgements(-1); },
                 {}, {ConfirmedWriteEnd::WriteFailed, SendResult::Timeout}, false},
        NotTaken{"UnpluggedWhileWaiting", false, {},
                 [](VirtualReceiver& r, InProcessHidController& c) {
                     // Unplugs 50 ms after the write was acknowledged, while the confirmation is
                     // awaited.
                     QTimer::singleShot(50, [&r, &c] { c.Unplug(r); });
                 },
                 {ConfirmedWriteEnd::Unplugged, SendResult::Unplugged}, true},
        NotTaken{"UnpluggedDuringTheWrite", true,
                 [](VirtualReceiver& r, InProcessHidController& c) {
                     r.DropAcknowledgements(-1);
                     // With echoes dropped, the write is still waiting when the unplug comes 30 ms
                     // in.
                     QTimer::singleShot(30, [&r, &c] { c.Unplug(r); });
                 },
                 {}, {ConfirmedWriteEnd::WriteFailed, SendResult::Unplugged}, false}),
    [](const testing::TestParamInfo<NotTaken>& p) { return std::string(p.param.Name); });

// The time running out while the write is still being sent: told then, or
// once the write has ended (and been told as written); never as confirmed,
// though this mouse would confirm.
struct DeadlineRow {
    const char* Name;
    DeadlineInWrite Deadline;
    bool WriterRunningAtEnd;
    bool Written;
};

void PrintTo(const DeadlineRow& row, std::ostream* out) { *out << row.Name; }

class ConfirmedWriteDeadline : public ConfirmedWriteTest, public testing::WithParamInterface<DeadlineRow> {};

TEST_P(ConfirmedWriteDeadline, DuringTheWrite)
{
    receiver.SetAckLatency(10);  // 41 commands: well over the 100 ms below
    // 100 ms runs out while the write is still sending.
    Start(100, GetParam().Deadline);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(wait.End, ConfirmedWrite{ConfirmedWriteEnd::TimedOut});
    EXPECT_EQ(wait.WriterRunningAtEnd, GetParam().WriterRunningAtEnd);
    EXPECT_EQ(wait.WrittenCalls, GetParam().Written ? 1 : 0);
}

// EndsTheWait tells the end while the writer still runs and before any written call;
// AwaitsTheWrite tells it only after the write ended and was told as written.
INSTANTIATE_TEST_SUITE_P(Policies, ConfirmedWriteDeadline,
                         testing::Values(DeadlineRow{"EndsTheWait", DeadlineInWrite::EndsTheWait, true, false},
                                         DeadlineRow{"AwaitsTheWrite", DeadlineInWrite::AwaitsTheWrite, false, true}),
                         [](const testing::TestParamInfo<DeadlineRow>& p) { return std::string(p.param.Name); });

TEST_F(ConfirmedWriteTest, AFinalPassThatEndsBeforeTheWriteBeginsIsNotItsConfirmation)
{
    // The first write succeeds, and its resends finish before the real test begins.
    ASSERT_EQ(Write(), SendResult::Acknowledged);
    ASSERT_TRUE(PumpUntil([&] { return !writer->ResendPending(); }));
    receiver.Firmware().SetConfirmsConfiguration(false);
    receiver.SetAckLatency(5);
    writer->WriteModeAndLevels(true);  // the new write waits for this pass
    Start(400, DeadlineInWrite::EndsTheWait);
    ASSERT_TRUE(Ended());
    // The pass already under way cannot confirm the new write, and this mouse no longer confirms,
    // so the wait times out.
    EXPECT_EQ(wait.End, ConfirmedWrite{ConfirmedWriteEnd::TimedOut});
}

TEST_F(ConfirmedWriteTest, NothingIsToldOnceItsContextIsGone)
{
    receiver.SetAckLatency(5);
    Start(100, DeadlineInWrite::AwaitsTheWrite);
    // The context goes away right after the wait starts.
    context.reset();
    ASSERT_TRUE(PumpUntil([&] { return !writer->Running(); }, 10000)) << "the write itself goes on to its end";
    EXPECT_FALSE(wait.End.has_value());
    // Neither callback ran, even though the write went on to its end.
    EXPECT_EQ(wait.WrittenCalls, 0);
}

} // namespace
} // namespace halcyrix::test
