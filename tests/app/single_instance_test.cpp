/*
 * Checks SingleInstance: a second claim on the same folder fails and its show request reaches the
 * first instance, messages whose parameters do not match are ignored, a stale lock is taken over,
 * and a folder that others can write is refused. A message is twelve bytes: three 32-bit words in
 * little-endian order, which SendRaw writes straight to the instance socket.
 */
#include "app/single_instance.h"

#include "support/device_fixture.h"
#include "support/temp_dir.h"

#include <QLocalSocket>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace halcyrix::test {
namespace {

class SingleInstanceTest : public testing::Test {
protected:
    // The first test expects Claim to succeed before this folder exists; the later tests create it
    // themselves to set its mode.
    QString Folder() const { return QString::fromStdString((dir / "instance").string()); }

    // A raw request, as any local program could send one.
    void SendRaw(std::uint32_t message, std::uint32_t word, std::uint32_t longParam)
    {
        QLocalSocket socket;
        socket.connectToServer(Folder() + "/instance.sock");
        ASSERT_TRUE(socket.waitForConnected(1000));
        QByteArray bytes;
        // Low byte first, e.g. 0x0400 becomes 00 04 00 00.
        for (const std::uint32_t w : {message, word, longParam})
            for (int shift = 0; shift < 32; shift += 8)
                bytes.append(static_cast<char>((w >> shift) & 0xFF));
        socket.write(bytes);
        socket.waitForBytesWritten(1000);
    }

    TempDir dir;
};

TEST_F(SingleInstanceTest, TheSecondStartFindsTheFirstAndAsksItToShow)
{
    SingleInstance first(Folder());
    ASSERT_TRUE(first.Claim());
    int shows = 0;
    QObject::connect(&first, &SingleInstance::ShowRequested, [&] { ++shows; });

    SingleInstance second(Folder());
    EXPECT_FALSE(second.Claim());
    second.RequestShow();
    EXPECT_TRUE(PumpUntil([&] { return shows == 1; }, 2000));
}

TEST_F(SingleInstanceTest, AMessageWithTheWrongPairIsIgnored)
{
    SingleInstance first(Folder());
    ASSERT_TRUE(first.Claim());
    int requests = 0;
    QObject::connect(&first, &SingleInstance::ShowRequested, [&] { ++requests; });
    QObject::connect(&first, &SingleInstance::ExitRequested, [&] { ++requests; });
    // Each of these three differs from a valid request in one word: the long parameter, the word
    // parameter, or the message.
    SendRaw(kInstanceExitMessage, kInstanceWordParam, 0);
    SendRaw(kInstanceShowMessage, 1, kInstanceLongParam);
    SendRaw(0x0400, kInstanceWordParam, kInstanceLongParam);
    // Pumps events for the full 200 ms, so the ignored messages have had time to arrive.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(requests, 0);
    SendRaw(kInstanceExitMessage, kInstanceWordParam, kInstanceLongParam);
    EXPECT_TRUE(PumpUntil([&] { return requests == 1; }, 2000));
}

TEST(InstanceMessage, OnlyTheTwoSignedRequestsAreTaken)
{
    const auto encode = [](std::uint32_t message, std::uint32_t word, std::uint32_t longParam) {
        QByteArray bytes;
        for (const std::uint32_t w : {message, word, longParam})
            for (int shift = 0; shift < 32; shift += 8)
                bytes.append(static_cast<char>((w >> shift) & 0xFF));
        return bytes;
    };
    EXPECT_EQ(ParseInstanceMessage(encode(kInstanceShowMessage, kInstanceWordParam, kInstanceLongParam)),
              kInstanceShowMessage);
    EXPECT_EQ(ParseInstanceMessage(encode(kInstanceExitMessage, kInstanceWordParam, kInstanceLongParam)),
              kInstanceExitMessage);
    EXPECT_FALSE(ParseInstanceMessage(encode(0x0470, kInstanceWordParam, kInstanceLongParam)));
    // The right words in swapped places are refused.
    EXPECT_FALSE(ParseInstanceMessage(encode(kInstanceExitMessage, kInstanceLongParam, kInstanceWordParam)));
    // A message cut to eleven of its twelve bytes is refused too.
    EXPECT_FALSE(ParseInstanceMessage(encode(kInstanceExitMessage, kInstanceWordParam, kInstanceLongParam).left(11)));
}

TEST_F(SingleInstanceTest, ALockLeftBehindIsTakenOver)
{
    // A copy that crashed left its lock file, naming a process that is gone.
    std::filesystem::create_directory(dir / "instance");
    ::chmod((dir / "instance").c_str(), 0700);
    // The lock holds a process id, the program name and this host's name; process 999999 is taken
    // to be one that is not running.
    WriteText(dir / "instance/instance.lock",
              "999999\nhalcyrix-mouse\n" + QSysInfo::machineHostName().toStdString() + "\n");
    SingleInstance first(Folder());
    EXPECT_TRUE(first.Claim());
}

TEST_F(SingleInstanceTest, AFolderOthersCanWriteIsNotUsed)
{
    std::filesystem::create_directory(dir / "instance");
    ::chmod((dir / "instance").c_str(), 0777);
    SingleInstance first(Folder());
    EXPECT_FALSE(first.Claim());
}

} // namespace
} // namespace halcyrix::test
