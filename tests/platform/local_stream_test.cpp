/*
 * Tests LocalStream over a Unix domain socket. The fixture listens with a LocalListener, and on
 * Accepted it wraps the new descriptor in a server-side LocalStream while the client connects with
 * ConnectTo. Data and signals arrive through the event loop, so each test pumps it with PumpUntil
 * and a timeout. The tests check connect errors given as errno values, buffered reading with Peek,
 * Read and a read limit, the single Disconnected signal on hang-up or Abort, and the cap on bytes
 * that wait for a slow peer.
 */
#include "platform/local_stream.h"

#include "platform/local_listener.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <memory>

namespace halcyrix {
namespace {

using test::PumpUntil;

// A listener and the server's end of one connection to it.
class LocalStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(listener.Listen(path), 0);
        // Accepted fires from the event loop, so server stays null until Connect pumps the loop.
        QObject::connect(&listener, &LocalListener::Accepted, [this](int fd) {
            server = std::make_unique<LocalStream>();
            server->Adopt(UniqueFd(fd));
        });
    }

    // The client connected and the server's end accepted.
    void Connect()
    {
        ASSERT_EQ(client.ConnectTo(path), 0);
        // Waits up to 2000 ms for Accepted to create server; any test that uses server must call
        // Connect first.
        ASSERT_TRUE(PumpUntil([this] { return server != nullptr; }, 2000));
    }

    test::TempDir dir;
    std::string path = (dir / "s.sock").string();
    LocalListener listener;
    LocalStream client;
    std::unique_ptr<LocalStream> server;
};

TEST_F(LocalStreamTest, ConnectingWhereNobodyListensSaysWhy)
{
    LocalStream stream;
    EXPECT_EQ(stream.ConnectTo((dir / "none.sock").string()), ENOENT);
    // The listener is closed so that the socket file can be bound again below by a socket that
    // never listens.
    listener.Close();
    // A socket file with nobody behind it, as a crashed server leaves one.
    UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // The socket is bound but never listens, so a connect to it is refused.
    ASSERT_EQ(::bind(stale.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(stream.ConnectTo(path), ECONNREFUSED);
    EXPECT_FALSE(stream.Connected());
    EXPECT_FALSE(stream.Write("x"));
    // A 200-character path does not fit in sun_path, so connecting gives ENAMETOOLONG.
    EXPECT_EQ(stream.ConnectTo(std::string(200, 'a')), ENAMETOOLONG);
}

TEST_F(LocalStreamTest, BytesGoBothWaysAndAreKeptUntilTaken)
{
    Connect();
    int ready = 0;
    QObject::connect(server.get(), &LocalStream::ReadyRead, [&] { ++ready; });
    ASSERT_TRUE(client.Write("hello"));
    ASSERT_TRUE(PumpUntil([&] { return server->Available() == 5; }, 2000));
    EXPECT_GE(ready, 1);
    // Peek leaves the bytes in the buffer, and Read then removes the same three.
    EXPECT_EQ(server->Peek(3), "hel");
    EXPECT_EQ(server->Read(3), "hel");
    EXPECT_EQ(server->ReadAll(), "lo");
    EXPECT_EQ(server->Available(), 0);

    // Waiting reads without the signal, and ends on its deadline.
    ASSERT_TRUE(server->Write("back"));
    EXPECT_TRUE(client.WaitForReadable(2000));
    EXPECT_EQ(client.ReadAll(), "back");
    QElapsedTimer clock;
    clock.start();
    // Nothing more was sent, so the wait ends at its 50 ms deadline; the elapsed check leaves a
    // wide margin.
    EXPECT_FALSE(client.WaitForReadable(50));
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(LocalStreamTest, ReadingStopsAtTheLimitAndGoesOnWhenTaken)
{
    Connect();
    server->SetReadLimit(4);
    ASSERT_TRUE(client.Write("0123456789"));
    ASSERT_TRUE(PumpUntil([&] { return server->Available() == 4; }, 2000));
    // Pumps for 50 ms on a condition that never holds, giving the stream time to read past its
    // limit if it would.
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(server->Available(), 4) << "no more than the limit is kept";
    EXPECT_EQ(server->ReadAll(), "0123");
    // Taking the four kept bytes lets reading go on, and the next four arrive.
    ASSERT_TRUE(PumpUntil([&] { return server->Available() == 4; }, 2000));
    EXPECT_EQ(server->ReadAll(), "4567");
}

TEST_F(LocalStreamTest, APeerThatHangsUpIsReportedOnceAfterItsLastBytes)
{
    Connect();
    int ended = 0;
    QObject::connect(server.get(), &LocalStream::Disconnected, [&] { ++ended; });
    ASSERT_TRUE(client.Write("last"));
    client.Abort();
    EXPECT_FALSE(client.Connected());
    ASSERT_TRUE(PumpUntil([&] { return ended > 0; }, 2000));
    // The bytes written before Abort can still be read after Disconnected.
    EXPECT_EQ(server->ReadAll(), "last");
    EXPECT_FALSE(server->Connected());
    server->Abort();
    PumpUntil([] { return false; }, 50);
    // Abort on a stream whose peer has already gone does not raise Disconnected a second time.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(server->WaitForReadable(10));
}

TEST_F(LocalStreamTest, AbortReportsTheEndAtOnce)
{
    Connect();
    int ended = 0;
    QObject::connect(&client, &LocalStream::Disconnected, [&] { ++ended; });
    client.Abort();
    EXPECT_EQ(ended, 1);
    client.Abort();
    EXPECT_EQ(ended, 1) << "only a connection that was open ends";
}

TEST_F(LocalStreamTest, APeerThatReadsNothingIsTakenForGone)
{
    Connect();
    bool ended = false;
    QObject::connect(&client, &LocalStream::Disconnected, [&] { ended = true; });
    const QByteArray block(64 * 1024, 'x');
    bool refused = false;
    // Writes 64 KiB blocks until one is refused, at most 64 of them, which is one mebibyte in all.
    for (int i = 0; i < 64 && !refused; ++i)
        refused = !client.Write(block);
    EXPECT_TRUE(refused) << "at most a megabyte waits for the peer";
    // Disconnected is queued, so it has not fired right after the refused write and arrives once
    // the loop runs.
    EXPECT_FALSE(ended) << "reported from the event loop, not inside the write";
    EXPECT_TRUE(PumpUntil([&] { return ended; }, 2000));
    EXPECT_FALSE(client.Connected());
}

} // namespace
} // namespace halcyrix
