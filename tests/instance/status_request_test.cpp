// A status request between the running copy's side and halcyrix-mousectl's,
// both in this process on the event loop, over a real local socket.

#include "state/status_feed.h"
#include "instance/single_instance.h"
#include "instance/status_publisher.h"
#include "instance/status_request.h"
#include "platform/file_locks.h"
#include "platform/local_listener.h"
#include "support/device_fixture.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

#include <QCoreApplication>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <memory>

namespace halcyrix::test {
namespace {

// Runs both ends of a status request in one test process over a real local socket, driven by
// PumpUntil on the event loop. On one side a claimed SingleInstance with a StatusPublisher
// answers. On the other, StatusRequest objects built on a second SingleInstance for the same
// folder ask once or follow. The cases cover a single answer, followers getting each change, a
// follower that stops reading, no copy running, a copy without a publisher, and garbled answers
// from a hand-built listener. A last test checks that StatusFeed keeps the publisher's status in
// step with a simulated receiver. Battery builds a connected status named Work at the given
// percentage.
MouseStatus Battery(int percentage)
{
    MouseStatus status;
    status.Connected = true;
    status.Percentage = percentage;
    status.ProfileName = "Work";
    return status;
}

// One request and what it received.
struct Asked {
    // The callbacks capture this, so an Asked must stay where it was built. Start runs at once,
    // but nothing arrives until the event loop is pumped.
    Asked(const SingleInstance& instance, bool follow) : request(instance, follow)
    {
        request.Start([this](const MouseStatus& s) { received.push_back(s); },
                      [this](StatusRequest::End e) { end = e; });
    }
    StatusRequest request;
    // Every status delivered, in arrival order.
    std::vector<MouseStatus> received;
    // Empty while the request is still open; set when it ends.
    std::optional<StatusRequest::End> end;
};

class StatusRequestTest : public testing::Test {
protected:
    // Makes the temporary directory owner-only before the instance folder is named inside it.
    StatusRequestTest()
    {
        ::chmod(dir.path().c_str(), 0700);
        folder = QString::fromStdString((dir / "instance").string());
    }

    // The running copy, answering status requests.
    void Run()
    {
        running = std::make_unique<SingleInstance>(folder);
        ASSERT_EQ(running->Claim(), InstanceClaim::Claimed) << running->Problem();
        // The publisher is set after a successful claim. A claimed copy without one refuses status
        // requests as unknown, as a later test shows.
        running->SetStatusPublisher(&publisher);
    }

    TempDir dir;
    QString folder;
    // Declared before running, so the instance that points at it is destroyed first.
    StatusPublisher publisher;
    std::unique_ptr<SingleInstance> running;
};

TEST_F(StatusRequestTest, OnceGetsThePresentStatusAndEnds)
{
    Run();
    // Published before the request is made, so the single answer carries this status.
    publisher.Publish(Battery(41));
    const SingleInstance client(folder);
    Asked asked(client, false);
    ASSERT_TRUE(PumpUntil([&] { return asked.end.has_value(); }, 10000));
    // Answered means one status was delivered and then the request ended.
    EXPECT_EQ(*asked.end, StatusRequest::End::Answered) << asked.request.Problem();
    ASSERT_EQ(asked.received.size(), 1u);
    EXPECT_EQ(asked.received[0], Battery(41));
}

TEST_F(StatusRequestTest, FollowersGetTheStatusThenEachChangeAndNothingWhileNothingChanges)
{
    Run();
    publisher.Publish(Battery(41));
    const SingleInstance client(folder);
    Asked first(client, true);
    Asked second(client, true);
    ASSERT_TRUE(PumpUntil([&] { return first.received.size() == 1 && second.received.size() == 1; }, 10000));
    // Both followers remain registered after their first status.
    EXPECT_EQ(publisher.Followers(), 2);
    publisher.Publish(Battery(41));  // the same again: nothing goes out
    MouseStatus charging = Battery(41);
    charging.Charging = true;
    publisher.Publish(charging);
    ASSERT_TRUE(PumpUntil([&] { return first.received.size() == 2 && second.received.size() == 2; }, 10000));
    // If the repeated Battery(41) had gone out, received[1] would hold it instead of charging.
    EXPECT_EQ(first.received[1], charging);
    EXPECT_EQ(second.received[1], charging);
    EXPECT_FALSE(first.end);

    // The running copy ends: each follower is told, once.
    running.reset();
    // Destroying the running copy closes each follower's stream. Both end Closed without receiving
    // anything more.
    ASSERT_TRUE(PumpUntil([&] { return first.end && second.end; }, 10000));
    EXPECT_EQ(*first.end, StatusRequest::End::Closed);
    EXPECT_EQ(*second.end, StatusRequest::End::Closed);
    EXPECT_EQ(first.received.size(), 2u);
}

TEST_F(StatusRequestTest, AFollowerThatStopsReadingIsLetGoAndTheOthersStillGetEveryChange)
{
    Run();
    const SingleInstance client(folder);
    Asked reading(client, true);
    ASSERT_TRUE(PumpUntil([&] { return reading.received.size() == 1; }, 10000));
    // A follower that sends its request and never reads again.
    UniqueFd stalled(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The socket is connected by hand to the running copy's path, so nothing on this side ever
    // reads the answers.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", running->SocketPath().c_str());
    ASSERT_EQ(::connect(stalled.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const QByteArray request = EncodeInstanceRequest({kInstanceStatusMessage, {}, -1, true});
    // The whole request must go out in a single send.
    ASSERT_EQ(::send(stalled.get(), request.constData(), static_cast<std::size_t>(request.size()), 0), request.size());
    // Wait until the publisher counts the raw socket as a second follower.
    ASSERT_TRUE(PumpUntil([&] { return publisher.Followers() == 2; }, 10000));

    // More than the socket's buffers hold, but far less than a stream lets
    // wait before it gives a peer up by itself.
    MouseStatus status = Battery(0);
    // Each round changes both the percentage and the name, so every publish is a real change sent
    // to both followers. For example, round 27 gives 27 percent and forty 'b's. The loop stops as
    // soon as the stalled follower is dropped.
    for (int i = 0; i < 4000 && publisher.Followers() == 2; ++i) {
        status.Percentage = i % 101;
        status.ProfileName = std::string(40, static_cast<char>('a' + i % 26));
        publisher.Publish(status);
        // Every 50 rounds the event loop runs, so the reading follower drains its socket and does
        // not stall as well.
        if (i % 50 == 0)
            QCoreApplication::processEvents();
    }
    EXPECT_EQ(publisher.Followers(), 1) << "the stalled follower is let go";
    // The reading follower must still reach the very last status published.
    ASSERT_TRUE(PumpUntil([&] { return !reading.received.empty() && reading.received.back() == status; }, 10000));
    EXPECT_FALSE(reading.end);
}

TEST_F(StatusRequestTest, ACopyThatDoesNotKnowTheRequestIsToldApartFromNoCopy)
{
    const SingleInstance client(folder);
    {
        // In this inner scope no copy has claimed the folder yet, and the request ends before one
        // does.
        Asked asked(client, false);
        ASSERT_TRUE(PumpUntil([&] { return asked.end.has_value(); }, 10000));
        EXPECT_EQ(*asked.end, StatusRequest::End::NotRunning);
    }
    // A copy from before status requests refuses them as any unknown one.
    SingleInstance old(folder);
    // Claimed without SetStatusPublisher.
    ASSERT_EQ(old.Claim(), InstanceClaim::Claimed);
    Asked asked(client, true);
    ASSERT_TRUE(PumpUntil([&] { return asked.end.has_value(); }, 10000));
    EXPECT_EQ(*asked.end, StatusRequest::End::Unknown);
    EXPECT_NE(asked.request.Problem().find("does not know the status request"), std::string::npos)
        << asked.request.Problem();
    EXPECT_TRUE(asked.received.empty());
}

struct Garbled {
    const char* Why;
    QByteArray Answer;
    bool Close;  // the copy closes after it
};

class GarbledStatusAnswer : public StatusRequestTest, public testing::WithParamInterface<Garbled> {};

// A copy that holds the lock and answers with `Answer`.
TEST_P(GarbledStatusAnswer, IsRefusedWithAMessageAndNothingShown)
{
    // Builds the folder, lock and socket by hand where a SingleInstance for folder looks for them,
    // so the answer is whatever the test writes.
    std::filesystem::create_directory(dir / "instance");
    ::chmod((dir / "instance").c_str(), 0700);
    LockAttempt lock = TryLockFile((dir / "instance/instance.lock").string());
    ASSERT_EQ(lock.State, LockAttempt::Result::Taken);
    LocalListener listener;
    ASSERT_EQ(listener.Listen((dir / "instance/instance.sock").string()), 0);
    // Accepted streams are kept here; a local unique_ptr would destroy each stream when the
    // handler returns.
    std::vector<std::unique_ptr<LocalStream>> peers;
    QObject::connect(&listener, &LocalListener::Accepted, [&](int fd) {
        auto& peer = peers.emplace_back(std::make_unique<LocalStream>());
        peer->Adopt(UniqueFd(fd));
        peer->Write(GetParam().Answer);
        // In the Close cases, the bytes get up to a second to leave before the stream is cut.
        if (GetParam().Close)
            peer->WaitForWritten(1000), peer->Abort();
    });
    const SingleInstance client(folder);
    // Each garbled answer must fail both a one-time request and a follow request.
    for (const bool follow : {false, true}) {
        Asked asked(client, follow);
        // A longer wait is allowed because, where the copy neither closes nor completes a record,
        // the request has to end on its own.
        ASSERT_TRUE(PumpUntil([&] { return asked.end.has_value(); }, 15000)) << GetParam().Why;
        EXPECT_EQ(*asked.end, StatusRequest::End::Failed) << GetParam().Why;
        EXPECT_FALSE(asked.request.Problem().empty());
        EXPECT_TRUE(asked.received.empty()) << GetParam().Why;
    }
}

// An answer opens with the request's own word, and the record follows it.
QByteArray Echo() { return InstanceWord(kInstanceStatusMessage); }

// The cases are: the use word in place of the status word; a percentage of -9, below the floor of
// -1; a record four bytes short, then closed; a length of 0xFFFF; and the echo with nothing after
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GarbledStatusAnswer,
    testing::Values(Garbled{"another word", InstanceWord(kInstanceUseMessage) + EncodeStatusRecord({}), false},
                    Garbled{"a value out of range",
                            Echo() + EncodeStatusRecord({}).replace("percentage=-1", "percentage=-9"), false},
                    Garbled{"a record cut short", Echo() + EncodeStatusRecord({}).chopped(4), true},
                    Garbled{"an impossible length", Echo() + QByteArray("\xFF\xFF", 2) + QByteArray(64, 'x'), false},
                    Garbled{"the echo and silence", Echo(), false}),
    [](const testing::TestParamInfo<Garbled>& info) {
        // Same naming rule as in the record tests: each non-alphanumeric character becomes '_'.
        std::string name = info.param.Why;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// The program's side: what the publisher holds follows the device link.
class StatusFeedTest : public DeviceFixture {};

TEST_F(StatusFeedTest, FollowsTheBatteryTheReceiverAndSendsOnlyChanges)
{
    StatusPublisher publisher;
    // The feed writes into the publisher as the device link changes. Until a receiver is plugged
    // in, the status reads as disconnected.
    StatusFeed feed(state, *device, publisher);
    EXPECT_FALSE(publisher.Current().Connected);
    VirtualReceiver& receiver = PlugReceiver();
    ASSERT_TRUE(PumpUntil([&] { return publisher.Current().Connected; }));
    EXPECT_EQ(publisher.Current().Percentage, -1) << "unknown until the mouse reports";

    // One sample of 230 on the 212 to 255 scale: (230 - 212) / (255 - 212) = 18 / 43, about 0.42,
    // shown as 41.
    receiver.SendInputReport(receiver.Firmware().BatterySample(230));
    ASSERT_TRUE(PumpUntil([&] { return publisher.Current().Percentage >= 0; }));
    // The figure the gauge's caption writes for 230 between 212 and 255.
    EXPECT_EQ(publisher.Current().Percentage, BatteryPercent(battery->BatteryValue(), 212, 255));
    EXPECT_EQ(publisher.Current().Percentage, 41);
    EXPECT_FALSE(publisher.Current().Low);
    // Sixteen samples at the bottom of the scale pull the averaged value down until Low is set.
    for (int i = 0; i < 16; ++i)
        receiver.SendInputReport(receiver.Firmware().BatterySample(212));
    ASSERT_TRUE(PumpUntil([&] { return publisher.Current().Low; })) << "the average falls to the warning mark";

    receiver.SendInputReport(receiver.Firmware().Charging());
    ASSERT_TRUE(PumpUntil([&] { return publisher.Current().Charging; }));

    controller.Unplug(receiver);
    ASSERT_TRUE(PumpUntil([&] { return !publisher.Current().Connected; }));
    // After unplugging, the battery reads unknown and not charging again, while the profile falls
    // back to the one saved in the settings.
    EXPECT_EQ(publisher.Current().Percentage, -1);
    EXPECT_FALSE(publisher.Current().Charging);
    EXPECT_EQ(publisher.Current().Profile, state.Settings.CurrentProfile);
}

} // namespace
} // namespace halcyrix::test
