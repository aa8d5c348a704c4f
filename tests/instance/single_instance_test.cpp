/*
 * Tests how one copy of the program claims a per-user instance folder through a lock file and a
 * local socket, and how later starts find that copy and send it show, exit or use requests. A
 * SingleInstance that claims serves on this thread's event loop, while second starts run on a
 * worker thread through FromSecondStart, so both sides make progress. Helpers write raw or
 * deliberately malformed request bytes. Table-driven suites check the request parser row by row,
 * and check that an unusable folder, lock or socket ends a start at once with a reason.
 */
#include "instance/single_instance.h"

#include "program/start_instance.h"
#include "instance/use_request.h"
#include "platform/file_locks.h"
#include "platform/runtime_folder.h"
#include "platform/unique_fd.h"
#include "support/device_fixture.h"
#include "support/temp_dir.h"
#include "support/row_name.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace halcyrix::test {
namespace {

// A connection to a local socket that stays open and says nothing; nullopt
// while the listener's queue is full.
std::optional<UniqueFd> IdleConnection(const std::string& path)
{
    // Non-blocking, so connect fails at once when the listener's backlog is full instead of
    // waiting for room; that failure is the nullopt case callers use to know when to let the event
    // loop drain the queue.
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts a path longer than sun_path and always ends it with a NUL, so the address
    // stays a valid string.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;
    return fd;
}

// The bytes of a signed request of `message` with a field of `length`
// (announced in two bytes) holding `field`.
QByteArray WithField(std::uint32_t message, int length, const QByteArray& field)
{
    // Encodes a request without a token and keeps only its fixed head, so any length and field can
    // be appended after it, including shapes the encoder itself would never write.
    QByteArray bytes = EncodeInstanceRequest({message, {}, -1}).left(kInstanceMessageSize);
    // The length goes low byte first: 300 (0x12C) becomes 0x2C then 0x01, and 0xFFFF becomes two
    // 0xFF bytes.
    bytes.append(static_cast<char>(length & 0xFF));
    bytes.append(static_cast<char>((length >> 8) & 0xFF));
    return bytes + field;
}

// Drops the two length bytes as well, leaving the head alone: a request that carries no field at
// all, which the parser takes, unlike a field announced with length 0.
QByteArray Plain(std::uint32_t message) { return WithField(message, 0, {}).left(kInstanceMessageSize); }

class SingleInstanceTest : public testing::Test {
protected:
    // Lets only this user reach the temporary folder, because each test uses it as the runtime
    // folder and the instance code refuses a runtime folder that others can write (see the
    // unusable-state rows).
    SingleInstanceTest() { ::chmod(dir.path().c_str(), 0700); }

    // The instance folder inside the runtime folder; most tests never create it and leave that to
    // SingleInstance.
    QString Folder() const { return QString::fromStdString((dir / "instance").string()); }
    std::filesystem::path Path(const std::string& name) const { return dir / "instance" / name; }

    // Creates the instance folder ahead of SingleInstance, with the mode the instance code
    // accepts, for tests that must place a lock or socket in it first; create_directory does
    // nothing if the folder exists, so a loop may call this again.
    void MakeFolder() const
    {
        std::filesystem::create_directory(dir / "instance");
        ::chmod((dir / "instance").c_str(), 0700);
    }

    // A raw request, as any local program could send one.
    void SendRaw(std::uint32_t message, std::uint32_t word, std::uint32_t longParam)
    {
        QLocalSocket socket;
        socket.connectToServer(Folder() + "/instance.sock");
        ASSERT_TRUE(socket.waitForConnected(1000));
        QByteArray bytes;
        for (const std::uint32_t w : {message, word, longParam})
            for (int shift = 0; shift < 32; shift += 8)
                bytes.append(static_cast<char>((w >> shift) & 0xFF));
        socket.write(bytes);
        socket.waitForBytesWritten(1000);
    }

    // What a second start does, from its own thread as from its own
    // process, while this thread's event loop serves the first copy.
    template <typename Request>
    auto FromSecondStart(Request request)
    {
        // request is copied into the task, and `this` is used only for Folder; the future is
        // finished before this method returns, so the fixture outlives the thread.
        auto result = std::async(std::launch::async, [this, request] {
            SingleInstance second(Folder());
            return request(second);
        });
        // Pumps for up to 15 seconds; if the worker is still busy then, get() below blocks until
        // it ends.
        PumpUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000);
        return result.get();
    }

    TempDir dir;
};

TEST_F(SingleInstanceTest, TheSecondStartFindsTheFirstAndAsksItToShow)
{
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), InstanceClaim::Claimed);
    int shows = 0;
    QObject::connect(&first, &SingleInstance::ShowRequested, [&] { ++shows; });

    // Claim must report Running before RequestShow is sent; both calls run on the worker, and the
    // pair comes back to this thread to be checked.
    const auto [claim, shown] = FromSecondStart([](SingleInstance& second) {
        const InstanceClaim c = second.Claim();
        return std::pair(c, second.RequestShow());
    });
    EXPECT_EQ(claim, InstanceClaim::Running);
    EXPECT_TRUE(shown) << "the running copy answered";
    EXPECT_EQ(shows, 1);
}

TEST_F(SingleInstanceTest, TheRunningCopyGetsTheLaunchersTokenWithTheRequestToShow)
{
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), InstanceClaim::Claimed);
    std::vector<QByteArray> tokens;
    // The token that arrives with ShowRequested; it is empty when none came.
    QObject::connect(&first, &SingleInstance::ShowRequested, [&](const QByteArray& token) { tokens.push_back(token); });

    const QByteArray gnome = "gnome-shell/HALCYRIX Wireless Gaming Mouse/9962-3-vm_TIME830072";
    // Four sends in order: a plain token, none, one holding a newline, and one with spaces and
    // slashes. Each send uses a fresh second start.
    for (const QByteArray& sent : {QByteArray("kwin-4711-1_TIME1234567890"), QByteArray(), QByteArray("a\nb"), gnome}) {
        EXPECT_TRUE(FromSecondStart([&sent](SingleInstance& second) {
            second.Claim();
            return second.RequestShow(sent);
        })) << sent.toStdString();
    }
    // Third entry: the sender dropped the newline token before sending, so the copy got the same
    // empty token as for the second send.
    const std::vector<QByteArray> expected{"kwin-4711-1_TIME1234567890", {}, {}, gnome};
    EXPECT_EQ(tokens, expected) << "a token that may not travel is left out, and the window still shown";
}

TEST_F(SingleInstanceTest, ACopyThatRefusesATokenWithSpacesIsAskedAgainWithoutIt)
{
    // A running copy from before such tokens: it takes visible ASCII only and
    // closes on anything else without an echo.
    MakeFolder();
    // This test's process takes the lock itself, so the second start sees a holder and goes to the
    // socket instead of claiming; held must stay alive for the whole test.
    LockAttempt held = TryLockFile(Path("instance.lock").string());
    ASSERT_EQ(held.State, LockAttempt::Result::Taken);
    // A plain QLocalServer on the instance socket, which accepts only what the older format
    // allowed.
    QLocalServer older;
    ASSERT_TRUE(older.listen(Folder() + "/instance.sock"));
    std::vector<QByteArray> taken;
    QObject::connect(&older, &QLocalServer::newConnection, [&] {
        QLocalSocket* peer = older.nextPendingConnection();
        // Treats whatever one readyRead delivers as the whole request. The field starts after the
        // head and the two length bytes; if it holds only visible ASCII, '!' to '~', it is
        // recorded and the first four bytes are echoed, and anything else, spaces included, gets
        // the hang-up with no echo.
        QObject::connect(peer, &QLocalSocket::readyRead, [&taken, peer] {
            const QByteArray bytes = peer->readAll();
            const QByteArray field = bytes.mid(kInstanceMessageSize + 2);
            if (std::all_of(field.begin(), field.end(), [](char c) { return c >= '!' && c <= '~'; })) {
                taken.push_back(field);
                peer->write(bytes.left(4));
                peer->flush();
            }
            peer->disconnectFromServer();
        });
    });

    const QByteArray gnome = "gnome-shell/HALCYRIX Wireless Gaming Mouse/9962-3-vm_TIME830072";
    // First send, the token with spaces: it is refused without echo, so RequestShow retries with
    // Plain bytes, whose field after the head is empty and passes, giving the first entry {}. The
    // second token passes at once.
    for (const QByteArray& sent : {gnome, QByteArray("kwin-4711-1_TIME1234567890")}) {
        EXPECT_TRUE(FromSecondStart([&sent](SingleInstance& second) {
            second.Claim();
            return second.RequestShow(sent);
        })) << sent.toStdString();
    }
    const std::vector<QByteArray> expected{{}, "kwin-4711-1_TIME1234567890"};
    EXPECT_EQ(taken, expected) << "the older copy shows its window, without the token it cannot take";
}

TEST_F(SingleInstanceTest, ARequestWithAMalformedFieldIsIgnoredWhole)
{
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), InstanceClaim::Claimed);
    int requests = 0;
    QObject::connect(&first, &SingleInstance::ShowRequested, [&] { ++requests; });
    QObject::connect(&first, &SingleInstance::UseRequested, [&] { ++requests; });
    // Four malformed requests: a control byte in the token, three bytes under an announced length
    // of two, a 300-byte token over the 256-byte limit, and a use request for profile 9, outside 1
    // to 5.
    for (const QByteArray& bytes : {WithField(kInstanceShowMessage, 3, "a\x01" "b"), WithField(kInstanceShowMessage, 2, "abc"),
                                    WithField(kInstanceShowMessage, 300, QByteArray(300, 'T')),
                                    WithField(kInstanceUseMessage, 1, "9")}) {
        QLocalSocket socket;
        socket.connectToServer(Folder() + "/instance.sock");
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        socket.flush();
        // Waits up to two seconds for the copy to close this connection; a copy that kept it open
        // would leave the socket connected and fail the next check.
        PumpUntil([&] { return socket.state() != QLocalSocket::ConnectedState; }, 2000);
        EXPECT_EQ(socket.state(), QLocalSocket::UnconnectedState) << "the copy hung up";
        EXPECT_EQ(socket.bytesAvailable(), 0) << "without an echo";
    }
    // None of the four raised a signal, neither show nor use.
    EXPECT_EQ(requests, 0);
}

TEST_F(SingleInstanceTest, AUseRequestGetsTheAnswerAfterItsEcho)
{
    SingleInstance first(Folder());
    // Before Claim nothing holds the lock; after it, a fresh SingleInstance on the same folder
    // reports a running copy without claiming.
    EXPECT_FALSE(first.CopyRunning());
    ASSERT_EQ(first.Claim(), InstanceClaim::Claimed);
    EXPECT_TRUE(SingleInstance(Folder()).CopyRunning());
    std::vector<int> profiles;
    UseAnswer answer;
    QObject::connect(&first, &SingleInstance::UseRequested, [&](int profile, quint64 request) {
        profiles.push_back(profile);
        // Answered later, as a write ends on the event loop.
        QTimer::singleShot(50, &first, [&first, request, &answer] { first.AnswerUse(request, answer); });
    });
    // Outcomes are sent both alone and with a send result and flags, so every field must survive
    // encoding, the socket and parsing.
    const std::vector<UseAnswer> answers{
        {UseOutcome::Applied},
        {UseOutcome::Applied, SendResult::Acknowledged, true, true},
        {UseOutcome::NotSaved, SendResult::Acknowledged, false},
        {UseOutcome::NotWritten, SendResult::Timeout},
        {UseOutcome::NotWritten, SendResult::WriteFailed, false, true},
        {UseOutcome::NotConfirmed},
        {UseOutcome::Unplugged},
        {UseOutcome::NoReceiver},
        {UseOutcome::Busy},
        {UseOutcome::Unreadable},
    };
    for (const UseAnswer& sent : answers) {
        answer = sent;
        SingleInstance second(Folder());
        // UseRequest works on this thread's loop, unlike FromSecondStart, because both sides only
        // need events pumped here; profile 1 reaches the copy as 1.
        UseRequest request(second, 1);
        std::optional<std::optional<UseAnswer>> got;
        // got stays empty until the callback runs; its inner optional is empty when no answer
        // came, and Problem is printed for that case.
        request.Start([&got](std::optional<UseAnswer> a) { got = a; });
        ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }, 5000));
        EXPECT_EQ(*got, sent) << static_cast<int>(sent.Outcome) << " " << request.Problem();
    }
    // Every round asked for profile 1, so there are ten entries, each 1.
    EXPECT_EQ(profiles, std::vector<int>(answers.size(), 1));
    // Each answered connection has been let go; none linger once all answers are in.
    EXPECT_EQ(first.PendingConnections(), 0);
}

TEST_F(SingleInstanceTest, AUseRequestWhoseSenderHasGoneBeforeItWasReadIsNotPassedOn)
{
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), InstanceClaim::Claimed);
    int requests = 0;
    QObject::connect(&first, &SingleInstance::UseRequested, [&] { ++requests; });
    {
        // Sent and closed while the copy's event loop did not run, as when it was stopped.
        auto fd = IdleConnection(Path("instance.sock").string());
        ASSERT_TRUE(fd.has_value());
        const QByteArray bytes = WithField(kInstanceUseMessage, 1, "3");
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the test.
        ASSERT_EQ(::send(fd->get(), bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL),
                  bytes.size());
    }
    // Gives the copy 200 ms to read the request and see that its sender is gone; the predicate
    // never holds, so this runs until its time is up.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(FromSecondStart([](SingleInstance& second) { return second.RequestShow(); }))
        << "the copy still listens";
}

TEST_F(SingleInstanceTest, AUseRequestGetsThroughACrowdOfIdlePeers)
{
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), InstanceClaim::Claimed);
    // Answers at once inside the signal, so the only delay is getting through the crowd.
    QObject::connect(&first, &SingleInstance::UseRequested,
                     [&first](int, quint64 request) { first.AnswerUse(request, {UseOutcome::Applied}); });
    std::vector<UniqueFd> idle;
    SingleInstance second(Folder());
    UseRequest request(second, 0);
    std::optional<std::optional<UseAnswer>> got;
    request.Start([&got](std::optional<UseAnswer> a) { got = a; });
    // A crowd that keeps coming while the request waits.
    QElapsedTimer clock;
    clock.start();
    // Each round opens up to 20 idle connections, skips those the full queue refuses, then lets
    // the loop run for 5 ms; this repeats until the answer arrives or 10 s pass.
    while (!got && clock.elapsed() < 10000) {
        for (int i = 0; i < 20; ++i) {
            if (auto fd = IdleConnection(Path("instance.sock").string()))
                idle.push_back(std::move(*fd));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_TRUE(got.has_value());
    // The outer optional says the callback ran, the inner one that an answer was read.
    ASSERT_TRUE(got->has_value()) << request.Problem();
    EXPECT_EQ((*got)->Outcome, UseOutcome::Applied);
}

TEST_F(SingleInstanceTest, AnAnswerToASenderThatHasGoneIsNoError)
{
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), InstanceClaim::Claimed);
    std::optional<quint64> taken;
    // Keeps only the request number; the answer is given later, by hand.
    QObject::connect(&first, &SingleInstance::UseRequested, [&](int, quint64 request) { taken = request; });
    {
        QLocalSocket socket;
        socket.connectToServer(Folder() + "/instance.sock");
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(WithField(kInstanceUseMessage, 1, "3"));
        socket.flush();
        ASSERT_TRUE(PumpUntil([&] { return taken.has_value(); }, 2000));
    }
    // Lets the copy see the hang-up before the answer is given.
    PumpUntil([] { return false; }, 100);
    // Answering a sender that has gone must neither fail nor stop the server, which the show
    // request below checks.
    first.AnswerUse(*taken, {UseOutcome::Applied});
    first.AnswerUse(*taken, {UseOutcome::Applied});  // twice: the second finds nothing
    EXPECT_TRUE(FromSecondStart([](SingleInstance& second) { return second.RequestShow(); }))
        << "the copy still listens";
}

TEST_F(SingleInstanceTest, AMessageWithTheWrongPairIsIgnored)
{
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), InstanceClaim::Claimed);
    int requests = 0;
    QObject::connect(&first, &SingleInstance::ShowRequested, [&] { ++requests; });
    QObject::connect(&first, &SingleInstance::ExitRequested, [&] { ++requests; });
    // The first two sends keep a known message but change one parameter; the third has both
    // parameters right and a message number the copy does not know. None of them may count.
    SendRaw(kInstanceExitMessage, kInstanceWordParam, 0);
    SendRaw(kInstanceShowMessage, 1, kInstanceLongParam);
    SendRaw(0x0400, kInstanceWordParam, kInstanceLongParam);
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(requests, 0);
    // The correct pair shows that the three above were ignored, not merely slow.
    SendRaw(kInstanceExitMessage, kInstanceWordParam, kInstanceLongParam);
    EXPECT_TRUE(PumpUntil([&] { return requests == 1; }, 2000));
}

TEST(InstanceMessage, OnlySignedRequestsOfKnownMessagesAreTaken)
{
    // Builds twelve bytes the way SendRaw does, without any length field.
    const auto encode = [](std::uint32_t message, std::uint32_t word, std::uint32_t longParam) {
        QByteArray bytes;
        for (const std::uint32_t w : {message, word, longParam})
            for (int shift = 0; shift < 32; shift += 8)
                bytes.append(static_cast<char>((w >> shift) & 0xFF));
        return bytes;
    };
    const auto message = [](const QByteArray& bytes) -> std::optional<std::uint32_t> {
        const auto request = ParseInstanceRequest(bytes);
        return request ? std::optional(request->Message) : std::nullopt;
    };
    EXPECT_EQ(message(encode(kInstanceShowMessage, kInstanceWordParam, kInstanceLongParam)), kInstanceShowMessage);
    EXPECT_EQ(message(encode(kInstanceExitMessage, kInstanceWordParam, kInstanceLongParam)), kInstanceExitMessage);
    EXPECT_FALSE(message(encode(0x0470, kInstanceWordParam, kInstanceLongParam)));
    // Parameters swapped; the next check sends eleven of the twelve bytes.
    EXPECT_FALSE(message(encode(kInstanceExitMessage, kInstanceLongParam, kInstanceWordParam)));
    EXPECT_FALSE(message(encode(kInstanceExitMessage, kInstanceWordParam, kInstanceLongParam).left(11)));
    EXPECT_FALSE(message(encode(kInstanceUseMessage, kInstanceWordParam, kInstanceLongParam)))
        << "a use request names its profile";
}

// One row of the parsing table: the bytes, and what InstanceRequestComplete and
// ParseInstanceRequest must say about them.
struct RequestBytes {
    const char* what;
    QByteArray bytes;
    bool complete;  // all there, or enough to refuse it: the reader stops waiting
    std::optional<std::uint32_t> message;  // taken as; nullopt: refused
    // Expected token; empty for rows without one.
    QByteArray token{};
    // Expected zero-based profile; -1 where the request is not a use request, matching the -1
    // given to the encoder elsewhere.
    int profile = -1;
};

// Lets gtest name a row by its description rather than print its bytes.
void PrintTo(const RequestBytes& r, std::ostream* os) { *os << r.what; }

const QByteArray kToken = "kwin-4711-1_TIME1234567890";
// What GNOME Shell hands over: its name, the menu entry's name, a number and the time.
const QByteArray kGnomeToken = "gnome-shell/HALCYRIX Wireless Gaming Mouse/9962-3-vm_TIME830072";
const QByteArray kTranslatedToken = "gnome-shell/HALCYRIX \xE6\x97\xA0\xE7\xBA\xBF\xE9\xBC\xA0\xE6\xA0\x87/1-2-vm_TIME5";
// 85 times 游 (three bytes each).
const QByteArray kLongTranslated = QByteArray("\xE6\xB8\xB8").repeated(85);

// The rows pin down these limits. A token may hold up to 256 bytes, counted in bytes, not
// characters: 85 three-byte characters make 255 and pass, 86 make 258 and fail. Visible ASCII,
// spaces and valid UTF-8 pass, while control bytes, DEL, C1 controls and malformed UTF-8 are
// refused. A use profile is one digit from '1' to '5', stored one lower, so '2' becomes 1 and '5'
// becomes 4.
const RequestBytes kRequests[] = {
    {"plain show", Plain(kInstanceShowMessage), true, kInstanceShowMessage},
    {"plain exit", Plain(kInstanceExitMessage), true, kInstanceExitMessage},
    {"show with token", WithField(kInstanceShowMessage, kToken.size(), kToken), true, kInstanceShowMessage, kToken},
    {"show with the longest token", WithField(kInstanceShowMessage, 256, QByteArray(256, 'T')), true,
     kInstanceShowMessage, QByteArray(256, 'T')},
    {"token too long", WithField(kInstanceShowMessage, 257, QByteArray(257, 'T')), true, std::nullopt},
    {"length beyond the bytes", WithField(kInstanceShowMessage, 40, kToken), false, std::nullopt},
    {"length far beyond any field", WithField(kInstanceShowMessage, 0xFFFF, kToken), true, std::nullopt},
    {"bytes beyond the length", WithField(kInstanceShowMessage, 4, kToken), true, std::nullopt},
    {"empty field", WithField(kInstanceShowMessage, 0, {}), true, std::nullopt},
    {"GNOME Shell's token with spaces", WithField(kInstanceShowMessage, kGnomeToken.size(), kGnomeToken), true,
     kInstanceShowMessage, kGnomeToken},
    {"token in another script", WithField(kInstanceShowMessage, kTranslatedToken.size(), kTranslatedToken), true,
     kInstanceShowMessage, kTranslatedToken},
    {"token that only holds spaces", WithField(kInstanceShowMessage, 2, "  "), true, kInstanceShowMessage, "  "},
    {"tab in token", WithField(kInstanceShowMessage, 3, "a\tb"), true, std::nullopt},
    {"carriage return in token", WithField(kInstanceShowMessage, 3, "a\rb"), true, std::nullopt},
    {"C1 control in token", WithField(kInstanceShowMessage, 4, "a\xC2\x85" "b"), true, std::nullopt},
    {"cut UTF-8 sequence at the end", WithField(kInstanceShowMessage, 3, "ab\xE6"), true, std::nullopt},
    {"overlong UTF-8 for a slash", WithField(kInstanceShowMessage, 3, "a\xC0\xAF"), true, std::nullopt},
    {"UTF-16 surrogate in UTF-8", WithField(kInstanceShowMessage, 4, "a\xED\xA0\x80"), true, std::nullopt},
    {"longest token of three-byte characters", WithField(kInstanceShowMessage, 255, kLongTranslated), true,
     kInstanceShowMessage, kLongTranslated},
    {"token of characters one byte too long", WithField(kInstanceShowMessage, 258, kLongTranslated + "\xE6\xB8\xB8"),
     true, std::nullopt},
    {"control byte in token", WithField(kInstanceShowMessage, 3, QByteArray("a\nb")), true, std::nullopt},
    {"NUL in token", WithField(kInstanceShowMessage, 3, QByteArray("a\0b", 3)), true, std::nullopt},
    {"DEL in token", WithField(kInstanceShowMessage, 3, "a\x7F" "b"), true, std::nullopt},
    {"byte of no UTF-8 character in token", WithField(kInstanceShowMessage, 3, "a\xC3" "b"), true, std::nullopt},
    {"truncated length", WithField(kInstanceShowMessage, 1, {}).left(13), false, std::nullopt},
    {"exit with a field", WithField(kInstanceExitMessage, 1, "x"), true, std::nullopt},
    {"use profile 2", WithField(kInstanceUseMessage, 1, "2"), true, kInstanceUseMessage, {}, 1},
    {"use profile 5", WithField(kInstanceUseMessage, 1, "5"), true, kInstanceUseMessage, {}, 4},
    {"use profile 0", WithField(kInstanceUseMessage, 1, "0"), true, std::nullopt},
    {"use profile 6", WithField(kInstanceUseMessage, 1, "6"), true, std::nullopt},
    {"use profile 12", WithField(kInstanceUseMessage, 2, "12"), true, std::nullopt},
    {"use without a profile", Plain(kInstanceUseMessage), true, std::nullopt},
    {"unknown message with a field", WithField(0x0473, 1, "2"), true, std::nullopt},
};

// Runs once for each row of kRequests.
class InstanceRequestParsing : public testing::TestWithParam<RequestBytes> {};

TEST_P(InstanceRequestParsing, TakesWellFormedRequestsAndRefusesTheRestWhole)
{
    const RequestBytes& row = GetParam();
    // A length above any allowed field counts as complete, so 0xFFFF is refused at once instead of
    // waiting for bytes that may never come. A length of 40 with only the 26 token bytes keeps the
    // reader waiting, as does a request cut after one of the two length bytes.
    EXPECT_EQ(InstanceRequestComplete(row.bytes), row.complete);
    const auto request = ParseInstanceRequest(row.bytes);
    // A refused row stops here; no partial request is returned for it.
    ASSERT_EQ(request.has_value(), row.message.has_value());
    if (!request)
        return;
    EXPECT_EQ(request->Message, *row.message);
    EXPECT_EQ(request->ActivationToken, row.token);
    EXPECT_EQ(request->Profile, row.profile);
    // Plain rows encode back without the two length bytes, so a request without a token carries no
    // field at all.
    EXPECT_EQ(EncodeInstanceRequest(*request), row.bytes) << "a sender writes what the reader takes";
}

INSTANTIATE_TEST_SUITE_P(Rows, InstanceRequestParsing, testing::ValuesIn(kRequests),
                         RowName());

TEST(InstanceMessage, ASenderLeavesOutATokenThatMayNotTravel)
{
    // A DEL byte, 257 bytes, a lone control byte and a byte that starts no UTF-8 character: the
    // encoder drops each one and still sends the show.
    for (const QByteArray& token : {QByteArray("a\x7F" "b"), QByteArray(257, 'T'), QByteArray("\x01"), QByteArray("\xFF")}) {
        const QByteArray bytes = EncodeInstanceRequest({kInstanceShowMessage, token, -1});
        EXPECT_EQ(bytes, Plain(kInstanceShowMessage)) << "the window is still shown, without the token";
    }
}

TEST(InstanceMessage, OnlyKnownAnswersAreTaken)
{
    // An answer is one byte or three; the lengths 0, 2 and 4 below are refused, as are the unknown
    // values tried in the first, second and third byte.
    EXPECT_EQ(ParseUseAnswer(QByteArray(1, '\0')), UseAnswer{UseOutcome::Applied});
    EXPECT_EQ(ParseUseAnswer(QByteArray(1, '\5')), UseAnswer{UseOutcome::Unreadable});
    const UseAnswer oldNotSaved{UseOutcome::NotSaved, SendResult::Acknowledged, false};
    EXPECT_EQ(ParseUseAnswer(QByteArray(1, '\1')), oldNotSaved) << "an older copy's answer alone";
    EXPECT_EQ(ParseUseAnswer(QByteArray("\7\0\0", 3)), UseAnswer{UseOutcome::Unplugged});
    const UseAnswer timedOut{UseOutcome::NotWritten, SendResult::Timeout, false, true};
    // Encoding and parsing agree on an answer that carries a send result and flags.
    EXPECT_EQ(ParseUseAnswer(EncodeUseAnswer(timedOut)), timedOut);
    for (const QByteArray& bad : {QByteArray(1, '\x08'), QByteArray(), QByteArray(2, '\0'), QByteArray(4, '\0'),
                                  QByteArray("\0\x08\0", 3), QByteArray("\0\0\x04", 3)})
        EXPECT_FALSE(ParseUseAnswer(bad)) << bad.toHex().toStdString();
}

TEST_F(SingleInstanceTest, ALockWhoseHolderHasEndedIsTakenOverWhateverItHolds)
{
    // The lock is taken over according to whether anyone holds it, not what it says: a stale
    // process id with a name and host, nothing, bytes that are no number, and a number far too
    // long to parse all end in Claimed.
    const std::string contents[] = {
        "999999\nhalcyrix-mouse\n" + QSysInfo::machineHostName().toStdString() + "\n",  // a crashed copy's
        "",                                                                              // empty
        "garbage \x01\x02\xff no number",                                                // unparsable
        std::string(100000, '7'),                                                        // a huge number
    };
    // Each round rewrites the lock before a fresh SingleInstance claims, after the previous
    // round's copy has been destroyed.
    for (const std::string& content : contents) {
        MakeFolder();
        WriteText(Path("instance.lock"), content);
        SingleInstance first(Folder());
        EXPECT_EQ(first.Claim(), InstanceClaim::Claimed) << content.substr(0, 40) << ": " << first.Problem();
        // Claiming also creates the listening socket.
        EXPECT_TRUE(std::filesystem::is_socket(Path("instance.sock")));
    }
}

TEST_F(SingleInstanceTest, ASocketLeftByACopyThatEndedIsReplaced)
{
    MakeFolder();
    // Bound and closed without removing the file, as a killed copy leaves it.
    {
        // Binding creates the socket file; closing the descriptor at the end of the scope leaves
        // that file with nobody listening on it.
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Path("instance.sock").c_str());
        ASSERT_EQ(::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    SingleInstance first(Folder());
    // Claim must replace the leftover file, and the show request below shows that the new socket
    // listens.
    EXPECT_EQ(first.Claim(), InstanceClaim::Claimed) << first.Problem();
    int shows = 0;
    QObject::connect(&first, &SingleInstance::ShowRequested, [&] { ++shows; });
    EXPECT_TRUE(FromSecondStart([](SingleInstance& second) {
        second.Claim();
        return second.RequestShow();
    }));
    EXPECT_EQ(shows, 1);
}

// A folder, lock or socket that cannot be used: the start says why and
// ends with its own status, instead of ending as if a copy ran.
struct UnusableState {
    // Row description, printed by PrintTo below.
    const char* what;
    void (*make)(const std::filesystem::path& runtime);  // runtime: holds the instance folder
    const char* reason;                                  // part of what the start says
    bool needsRoot = false;                              // giving files away needs the superuser
};

void PrintTo(const UnusableState& s, std::ostream* os) { *os << s.what; }

// Does what the fixture's MakeFolder does, for the row functions, which get the runtime folder as
// an argument instead of a fixture.
void MakeInstanceFolder(const std::filesystem::path& runtime)
{
    std::filesystem::create_directory(runtime / "instance");
    ::chmod((runtime / "instance").c_str(), 0700);
}

// Every row must stop the start: the folder or the runtime folder writable by others or owned by
// someone else, or the folder, lock or socket of the wrong kind, symbolic links included.
const UnusableState kUnusableStates[] = {
    {"instance folder writable by all",
     [](const auto& r) {
         MakeInstanceFolder(r);
         ::chmod((r / "instance").c_str(), 0777);
     },
     "can be written by other users"},
    {"instance folder of another user",
     [](const auto& r) {
         MakeInstanceFolder(r);
         ASSERT_EQ(::chown((r / "instance").c_str(), 65534, 65534), 0);
     },
     "belongs to another user", true},
    {"instance folder is a file", [](const auto& r) { WriteText(r / "instance", "x"); }, "is not a folder but a file"},
    {"instance folder is a symbolic link",
     [](const auto& r) {
         std::filesystem::create_directory(r / "elsewhere");
         ::chmod((r / "elsewhere").c_str(), 0700);
         // The link points to a private folder, so the link itself is the only reason to refuse
         // it.
         std::filesystem::create_directory_symlink(r / "elsewhere", r / "instance");
     },
     "is a symbolic link"},
    {"runtime folder writable by all", [](const auto& r) { ::chmod(r.c_str(), 0777); },
     "can be written by other users"},
    {"runtime folder of another user",
     [](const auto& r) { ASSERT_EQ(::chown(r.c_str(), 65534, 65534), 0); }, "belongs to another user", true},
    {"lock is a folder",
     [](const auto& r) {
         MakeInstanceFolder(r);
         std::filesystem::create_directory(r / "instance/instance.lock");
     },
     "instance.lock is a folder"},
    {"lock is a symbolic link",
     [](const auto& r) {
         MakeInstanceFolder(r);
         // A link to /dev/null, which the lock must not follow.
         std::filesystem::create_symlink("/dev/null", r / "instance/instance.lock");
     },
     "instance.lock is a symbolic link"},
    {"lock is a FIFO",
     [](const auto& r) {
         MakeInstanceFolder(r);
         ASSERT_EQ(::mkfifo((r / "instance/instance.lock").c_str(), 0600), 0);
     },
     "instance.lock is not a regular file"},
    {"socket is a folder",
     [](const auto& r) {
         MakeInstanceFolder(r);
         std::filesystem::create_directory(r / "instance/instance.sock");
     },
     "instance.sock is a folder"},
    {"socket is a file",
     [](const auto& r) {
         MakeInstanceFolder(r);
         WriteText(r / "instance/instance.sock", "");
     },
     "instance.sock is not a socket"},
};

class UnusableInstanceFolder : public SingleInstanceTest, public testing::WithParamInterface<UnusableState> {};

TEST_P(UnusableInstanceFolder, EndsTheStartWithTheReason)
{
    // Rows that hand files to another user are skipped unless the test runs as root, since chown
    // would fail otherwise.
    if (GetParam().needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    GetParam().make(dir.path());
    // Both start modes must end the same way, each with a fresh SingleInstance on the unchanged
    // folder.
    for (const StartMode mode : {StartMode::Normal, StartMode::Destroy}) {
        SingleInstance instance(Folder());
        QElapsedTimer clock;
        clock.start();
        const auto exit = StartInstance(instance, mode);
        ASSERT_TRUE(exit.has_value()) << "the start goes no further";
        EXPECT_EQ(exit->Status, kExitInstanceUnusable);
        EXPECT_NE(exit->Reason.find(GetParam().reason), std::string::npos) << exit->Reason;
        // Under a second, so the start does not retry or wait for a copy that cannot be there.
        EXPECT_LT(clock.elapsed(), 1000) << "nothing waits";
    }
    // Checked after both modes: neither round left a socket behind.
    EXPECT_FALSE(std::filesystem::is_socket(Path("instance.sock"))) << "nothing listens";
}

INSTANTIATE_TEST_SUITE_P(States, UnusableInstanceFolder, testing::ValuesIn(kUnusableStates),
                         RowName());

TEST_F(SingleInstanceTest, ACopyThatHoldsTheLockButDoesNotAnswerIsNoSuccess)
{
    // Something of this user's holds the lock and has no socket (a copy
    // that lost it, a hung one): neither request may claim to have arrived.
    MakeFolder();
    // Held by this process, as in the older-copy test, but this time with no socket at all.
    LockAttempt held = TryLockFile(Path("instance.lock").string());
    ASSERT_EQ(held.State, LockAttempt::Result::Taken);
    // The text plays no part in the holder check: Claim still reports Running below, and the
    // reason names this process's id, which this text cannot supply.
    WriteText(Path("instance.lock"), "not a process id");

    SingleInstance second(Folder());
    ASSERT_EQ(second.Claim(), InstanceClaim::Running) << "a held lock is not taken, whatever it says";
    auto exit = StartInstance(second, StartMode::Normal);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->Status, kExitNoAnswer);
    EXPECT_NE(exit->Reason.find("does not answer"), std::string::npos) << exit->Reason;
    EXPECT_NE(exit->Reason.find("process " + std::to_string(::getpid())), std::string::npos)
        << "names the holder: " << exit->Reason;
    // Destroy on the same SingleInstance ends with the same status.
    exit = StartInstance(second, StartMode::Destroy);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->Status, kExitNoAnswer) << "Destroy did not end it";
}

TEST_F(SingleInstanceTest, RequestsWithoutAnyCopyOrWhenOneAnswersEndWell)
{
    {
        SingleInstance alone(Folder());
        // With no copy to end, Destroy still counts as success.
        const auto exit = StartInstance(alone, StartMode::Destroy);
        ASSERT_TRUE(exit.has_value());
        EXPECT_FALSE(exit->Failed());
        EXPECT_EQ(exit->Status, kExitOk);
    }

    SingleInstance first(Folder());
    // nullopt: the start has nothing to end with, because this copy claimed and goes on running.
    ASSERT_FALSE(StartInstance(first, StartMode::Normal).has_value()) << "the first start goes on";
    // The second Normal start finds the first copy, which answers while this thread pumps, and
    // ends with kExitOk.
    const auto second = FromSecondStart([](SingleInstance& s) { return StartInstance(s, StartMode::Normal); });
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->Status, kExitOk);
    EXPECT_FALSE(second->Failed());
}

TEST_F(SingleInstanceTest, IdlePeersCannotStopTheRunningCopyListening)
{
    SingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), InstanceClaim::Claimed);
    int shows = 0;
    QObject::connect(&first, &SingleInstance::ShowRequested, [&] { ++shows; });

    // Many connections that never say anything, kept open.
    std::vector<UniqueFd> idle;
    QElapsedTimer clock;
    clock.start();
    // Opens up to 300 idle connections within 10 s; when the queue is full, events run so the copy
    // accepts some and makes room.
    while (idle.size() < 300 && clock.elapsed() < 10000) {
        if (auto fd = IdleConnection(Path("instance.sock").string()))
            idle.push_back(std::move(*fd));
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(idle.size(), 300u);
    // Gives the copy time to accept what is still queued and to drop the oldest idle peers.
    PumpUntil([] { return false; }, 100);
    EXPECT_LE(first.PendingConnections(), kMaxPendingInstanceConnections) << "the oldest are let go";
    EXPECT_TRUE(std::filesystem::is_socket(Path("instance.sock")));

    // A real request must get through while all 300 idle peers stay open.
    EXPECT_TRUE(FromSecondStart([](SingleInstance& second) {
        second.Claim();
        return second.RequestShow();
    })) << "a real request still gets through";
    EXPECT_EQ(shows, 1);
}

TEST(InstanceFolder, IsTheRuntimeFolderOrAFolderOfTheUsersOwnInTheTemporaryFolder)
{
    // Saved so the test can restore them; isNull tells an unset variable apart from one set to an
    // empty value.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray temp = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/1234");
    // With XDG_RUNTIME_DIR set, the folder is a subfolder of it.
    EXPECT_EQ(DefaultRuntimeFolder(), "/run/user/1234/halcyrix-mouse");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", "/var/tmp");
    // Without it, the folder sits in TMPDIR and its name carries the effective user id, so users
    // sharing one temporary folder each get their own; uid 1000, for example, gives a name ending
    // in -1000.
    EXPECT_EQ(DefaultRuntimeFolder(), QStringLiteral("/var/tmp/halcyrix-mouse-%1").arg(::geteuid()));
    // Restores each variable to how it was, unset or set.
    runtime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
    temp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", temp);
}

} // namespace
} // namespace halcyrix::test
