#include "hid/socket_hid_controller.h"
#include "hid/virtual_device_protocol.h"
#include "platform/private_folder.h"

#include "device/device_link.h"
#include "support/device_fixture.h"
#include "support/fake_socket_device.h"
#include "support/temp_dir.h"
#include "virtualmouse/virtual_mouse_server.h"
#include "virtualmouse/virtual_receiver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

using Behaviour = FakeSocketDevice::Behaviour;

// A misbehaving virtual device must cost the program at most its deadlines:
// no crash, no hang, no spin.
class SocketHidControllerTest : public testing::Test {
protected:
    QString Folder() const { return QString::fromStdString(dir.path().string()); }

    // The device link on a socket controller for the folder, started, once
    // the devices there have said hello and the receiver among them has been
    // tried; how long that took.
    qint64 StartLink(std::unique_ptr<FakeSocketDevice> fake)
    {
        device_ = std::move(fake);
        QElapsedTimer clock;
        clock.start();
        Build();
        controller->AwaitPendingDevices(QDeadlineTimer::Forever);
        QCoreApplication::processEvents();  // the arrivals, reported from the event loop
        return clock.elapsed();
    }

    void Build()
    {
        controller = std::make_unique<SocketHidController>(Folder());
        link = std::make_unique<DeviceLink>(*controller, ReceiverIdentity{}, BatteryThresholds{},
                                            [] { return ProfileToWrite{}; }, CommandTimings{500, 5});
        link->Start();
    }

    std::optional<SendResult> SendOne()
    {
        return Await<SendResult>([&](auto done) { link->Channel().Send({0xB2, 0, 0, 0, 0, 0}, done); });
    }

    std::unique_ptr<FakeSocketDevice> Fake(Behaviour behaviour)
    {
        return std::make_unique<FakeSocketDevice>(dir / "receiver.sock", behaviour);
    }

    int Devices()
    {
        int count = 0;
        controller->Enumerate([&](HidDevice&) {
            ++count;
            return true;
        });
        return count;
    }

    TempDir dir;
    // The device outlives the controller: it ends when the program hangs up.
    std::unique_ptr<FakeSocketDevice> device_;
    std::unique_ptr<SocketHidController> controller;
    std::unique_ptr<DeviceLink> link;

    void TearDown() override
    {
        link.reset();
        controller.reset();
        device_.reset();
    }
};

TEST_F(SocketHidControllerTest, ADeviceThatHangsUpRightAfterItsHelloIsNoCrash)
{
    device_ = Fake(Behaviour::HelloThenClose);
    Build();
    int removed = 0;
    QObject::connect(controller.get(), &HidController::DeviceRemoved, [&] { ++removed; });
    EXPECT_TRUE(PumpUntil([&] { return removed == 1; }, 3000)) << "listed after its hello, removed when it went";
    EXPECT_FALSE(link->Link().ReceiverPresent());
    EXPECT_EQ(Devices(), 0);
}

TEST_F(SocketHidControllerTest, ASlowHelloIsSkippedAfterItsDeadline)
{
    const qint64 took = StartLink(Fake(Behaviour::SlowHello));
    EXPECT_LT(took, 2500);
    EXPECT_EQ(Devices(), 0);
    EXPECT_FALSE(link->Link().ReceiverPresent());
}

// The receiver's hello, its arrival and the open all run while the program
// runs its event loop: a device plugged in after the start, or plugged in
// again, is taken and answers.
TEST_F(SocketHidControllerTest, AReceiverPluggedInAfterTheStartIsTakenEachTime)
{
    StartLink(nullptr);
    ASSERT_FALSE(link->Link().ReceiverPresent());
    for (int plugged = 1; plugged <= 3; ++plugged) {
        std::filesystem::remove(dir / "receiver.sock");
        device_ = Fake(Behaviour::Receiver);
        ASSERT_TRUE(PumpUntil([&] { return link->Link().ReceiverPresent(); }, 5000)) << "plugged in " << plugged;
        EXPECT_EQ(SendOne(), SendResult::Acknowledged) << "plugged in " << plugged;
        device_.reset();
        ASSERT_TRUE(PumpUntil([&] { return !link->Link().ReceiverPresent(); }, 5000)) << "unplugged " << plugged;
    }
}

// A device's socket file can appear a moment before it listens: the
// refused connection is tried again, so the receiver is still taken.
TEST_F(SocketHidControllerTest, AReceiverThatListensLateIsStillTaken)
{
    StartLink(nullptr);
    device_ = std::make_unique<FakeSocketDevice>(dir / "receiver.sock", Behaviour::Receiver, 300);
    ASSERT_TRUE(PumpUntil([&] { return link->Link().ReceiverPresent(); }, 5000));
    EXPECT_EQ(SendOne(), SendResult::Acknowledged);
}

// Ten sockets that take the connection and never say hello, listed before
// the receiver: their handshakes wait side by side on the event loop, so the
// receiver is taken before their deadlines have passed, and each is given up
// at its own.
TEST_F(SocketHidControllerTest, SilentSocketsDoNotHoldUpTheReceiver)
{
    constexpr int kSilent = 10;
    std::vector<std::unique_ptr<FakeSocketDevice>> silent;
    for (int i = 0; i < kSilent; ++i)
        silent.push_back(
            std::make_unique<FakeSocketDevice>(dir / ("a-silent-" + std::to_string(i) + ".sock"), Behaviour::Silent));
    const auto givenUp = [&] {
        int count = 0;
        for (const auto& s : silent)
            count += s->HangUps();
        return count;
    };
    device_ = std::make_unique<FakeSocketDevice>(dir / "z-receiver.sock", Behaviour::Receiver);

    Build();
    ASSERT_TRUE(PumpUntil([&] { return link->Link().ReceiverPresent(); }, 15000));
    EXPECT_LT(givenUp(), kSilent / 2) << "the receiver waited for the silent sockets' deadlines";
    EXPECT_EQ(SendOne(), SendResult::Acknowledged);
    EXPECT_TRUE(PumpUntil([&] { return givenUp() == kSilent; }, 5000)) << givenUp() << " given up";
    EXPECT_EQ(Devices(), 1);

    TearDown();  // the program hangs up before the devices go
}

// The program's start waits a moment for devices to say who they are, no
// longer: a silent one is still pending when the caller's deadline ends
// the wait, and is given up at its own later.
TEST_F(SocketHidControllerTest, AWaitForPendingDevicesEndsAtTheCallersDeadline)
{
    auto silent = std::make_unique<FakeSocketDevice>(dir / "silent.sock", Behaviour::Silent);
    controller = std::make_unique<SocketHidController>(Folder());
    QElapsedTimer clock;
    clock.start();
    controller->AwaitPendingDevices(QDeadlineTimer(100));
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_LT(clock.elapsed(), 900) << "waited for the device's own deadline";
    EXPECT_EQ(silent->HangUps(), 0);
    EXPECT_TRUE(PumpUntil([&] { return silent->HangUps() == 1; }, 5000));
    controller.reset();
}

TEST_F(SocketHidControllerTest, OpeningEndsAtItsDeadlineWhateverTheDeviceSends)
{
    for (const Behaviour behaviour : {Behaviour::FloodOnOpen, Behaviour::NeverAccept}) {
        TearDown();
        std::filesystem::remove(dir / "receiver.sock");
        const qint64 took = StartLink(Fake(behaviour));
        EXPECT_LT(took, 3000) << static_cast<int>(behaviour);
        EXPECT_FALSE(link->Link().ReceiverPresent());
        std::string why;
        controller->Enumerate([&](HidDevice& d) {
            why = d.OpenProblem();
            return false;
        });
        EXPECT_EQ(why, "it did not answer in time");
    }
}

TEST_F(SocketHidControllerTest, AReportThatComesWithTheAcceptIsKept)
{
    StartLink(Fake(Behaviour::AcceptWithReport));
    ASSERT_TRUE(link->Link().ReceiverPresent());
    EXPECT_TRUE(PumpUntil([&] { return link->Battery().BatteryValue() == 230; }, 2000));
}

TEST_F(SocketHidControllerTest, GarbageAfterAnAcknowledgementEndsTheDevice)
{
    StartLink(Fake(Behaviour::AckThenGarbage));
    ASSERT_TRUE(link->Link().ReceiverPresent());
    EXPECT_EQ(Await<SendResult>([&](auto done) { link->Channel().Send({0xB2, 0, 0, 0, 0, 0}, done); }),
              SendResult::Acknowledged);
    EXPECT_TRUE(PumpUntil([&] { return !link->Link().ReceiverPresent(); }, 2000));
    EXPECT_EQ(Await<SendResult>([&](auto done) { link->Channel().Send({0xB2, 1, 0, 0, 0, 0}, done); }),
              SendResult::NoReceiver);
}

TEST_F(SocketHidControllerTest, ASocketOfAnotherUserIsNotTrusted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a socket to another user";
    auto fake = Fake(Behaviour::AcceptWithReport);
    ASSERT_EQ(::chown((dir / "receiver.sock").c_str(), 65534, 65534), 0);
    StartLink(std::move(fake));
    EXPECT_EQ(Devices(), 0);
}

// The stand-alone virtual mouse's server on a thread of its own: an open
// waits for its answer, which the server could not give on the same thread.
class ServedVirtualMouse {
public:
    explicit ServedVirtualMouse(const std::filesystem::path& socketPath)
    {
        thread_.start();
        context_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &context_,
            [this, socketPath] {
                receiver_ = std::make_unique<VirtualReceiver>();
                server_ = std::make_unique<VirtualMouseServer>(*receiver_, DefaultVid, DefaultPid);
                QString error;
                listening_ = server_->Listen(QString::fromStdString(socketPath.string()), error);
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServedVirtualMouse()
    {
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                server_.reset();
                receiver_.reset();
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool Listening() const { return listening_; }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<VirtualReceiver> receiver_;
    std::unique_ptr<VirtualMouseServer> server_;
    bool listening_ = false;
};

// A program that holds the virtual receiver with plain sockets, and ends
// without closing it: it hangs up.
class RawHolder {
public:
    explicit RawHolder(const std::filesystem::path& socketPath) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        const QByteArray open = EncodeFrame(FrameType::Open);
        if (::send(fd_.get(), open.data(), static_cast<std::size_t>(open.size()), MSG_NOSIGNAL) != open.size())
            return;
        // The hello, then the answer to the open.
        QByteArray buffer;
        const QDeadlineTimer deadline(5000);
        bool broken = false;
        while (!deadline.hasExpired() && !broken) {
            while (auto frame = TakeFrame(buffer, broken)) {
                if (frame->type == FrameType::Accepted)
                    holding_ = true;
                if (frame->type == FrameType::Accepted || frame->type == FrameType::Denied)
                    return;
            }
            pollfd readable{fd_.get(), POLLIN, 0};
            char bytes[512];
            if (::poll(&readable, 1, static_cast<int>(deadline.remainingTime())) <= 0)
                return;
            const ssize_t n = ::recv(fd_.get(), bytes, sizeof bytes, 0);
            if (n <= 0)
                return;
            buffer.append(bytes, static_cast<qsizetype>(n));
        }
    }
    bool Holding() const { return holding_; }
    void HangUp() { fd_.reset(); }

private:
    UniqueFd fd_;
    bool holding_ = false;
};

// A one-shot command that holds the receiver while the program starts must
// not leave the program without it until a replug: once the command lets
// go, by closing the device or by ending, the program takes it.
TEST_F(SocketHidControllerTest, AReceiverHeldAtTheStartIsTakenOnceItsHolderLetsGo)
{
    for (const bool hangsUp : {false, true}) {
        SCOPED_TRACE(hangsUp ? "the holder hangs up" : "the holder closes the device");
        TearDown();
        std::filesystem::remove(dir / "receiver.sock");
        ServedVirtualMouse mouse(dir / "receiver.sock");
        ASSERT_TRUE(mouse.Listening());
        SocketHidController holderController(Folder());
        holderController.AwaitPendingDevices(QDeadlineTimer(5000));
        ReceiverLink holder(holderController, ReceiverIdentity{});
        std::optional<RawHolder> raw;
        if (hangsUp) {
            raw.emplace(dir / "receiver.sock");
            ASSERT_TRUE(raw->Holding());
        } else {
            holder.Start();
            ASSERT_TRUE(holder.ReceiverPresent());
        }

        Build();
        controller->AwaitPendingDevices(QDeadlineTimer(5000));
        QCoreApplication::processEvents();
        ASSERT_FALSE(link->Link().ReceiverPresent());
        EXPECT_EQ(link->Link().OpenProblem(), "it is in use by another program");

        if (hangsUp)
            raw->HangUp();
        else
            holder.Stop();
        ASSERT_TRUE(PumpUntil([&] { return link->Link().ReceiverPresent(); }, 5000)) << "no replug needed";
        EXPECT_EQ(link->Link().OpenProblem(), "");
        EXPECT_EQ(SendOne(), SendResult::Acknowledged);
        TearDown();
    }
}

TEST(PrivateFolder, OnlyTheUsersOwnFolderIsUsed)
{
    TempDir dir;
    EXPECT_NE(CheckPrivateFolder("relative/devices", true).find("not an absolute path"), std::string::npos);

    const std::string fresh = (dir / "fresh").string();
    EXPECT_EQ(CheckPrivateFolder(fresh, true), "");
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(CheckPrivateFolder((dir / "missing").string(), false), "");

    const std::string shared = (dir / "shared").string();
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    EXPECT_NE(CheckPrivateFolder(shared, true).find("can be written by other users"), std::string::npos);
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u) << "a shared folder is never changed";

    if (::geteuid() == 0) {
        const std::string foreign = (dir / "foreign").string();
        std::filesystem::create_directory(foreign);
        ::chmod(foreign.c_str(), 0700);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_NE(CheckPrivateFolder(foreign, true).find("belongs to another user"), std::string::npos);
    }
}

} // namespace
} // namespace halcyrix::test
