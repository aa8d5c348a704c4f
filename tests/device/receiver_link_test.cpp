#include "support/device_fixture.h"

#include "app/default_identity.h"

namespace halcyrix::test {
namespace {

// The receiver's layout but a 65-byte output report.
constexpr std::uint8_t kWideOutputDescriptor[] = {
    0x06, 0xF2, 0xF1, 0x0A, 0xF2, 0xF1, 0xA1, 0x01, 0x85, 0x05, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF,
    0x00, 0x75, 0x08, 0x95, 0x05, 0x81, 0x02, 0x09, 0x02, 0x95, 0x40, 0x91, 0x02, 0xC0,
};

class ReceiverLinkTest : public DeviceFixture {
protected:
    ReceiverLinkTest()
    {
        QObject::connect(link.get(), &ReceiverLink::Attached, [this] { ++attached; });
        QObject::connect(link.get(), &ReceiverLink::Detached, [this] { ++detached; });
    }
    int attached = 0;
    int detached = 0;
};

TEST_F(ReceiverLinkTest, ArrivalOfTheReceiverAttachesIt)
{
    VirtualReceiver& r = PlugReceiver();
    EXPECT_TRUE(link->ReceiverPresent());
    EXPECT_EQ(link->Receiver(), controller.DeviceOf(r));
    EXPECT_EQ(attached, 1);
    EXPECT_TRUE(r.Firmware().ReceivedCommands().empty()) << "nothing is written on attachment";
}

TEST_F(ReceiverLinkTest, DevicesThatDoNotMatchAreNeverTaken)
{
    controller.Plug(DefaultVid, DefaultPid, kWideOutputDescriptor);
    controller.Plug(DefaultVid, DefaultPid + 1);
    controller.Plug(0x1234, DefaultPid);
    link->Enumerate();
    EXPECT_FALSE(link->ReceiverPresent());
    EXPECT_EQ(attached, 0);
}

TEST_F(ReceiverLinkTest, NothingHappensBeforeStartUpHasSucceeded)
{
    state.AppReady = false;
    PlugReceiver();
    EXPECT_FALSE(link->ReceiverPresent());
    state.AppReady = true;
    link->Start();
    EXPECT_TRUE(link->ReceiverPresent()) << "the start-up enumeration takes it";
}

TEST_F(ReceiverLinkTest, TwoReceiversTheFirstIsTakenTheSecondOnUnplug)
{
    state.AppReady = false;
    VirtualReceiver& first = PlugReceiver();
    VirtualReceiver& second = PlugReceiver();
    state.AppReady = true;
    link->Start();
    ASSERT_EQ(link->Receiver(), controller.DeviceOf(first));

    controller.Unplug(first);
    EXPECT_EQ(detached, 1);
    EXPECT_EQ(attached, 2);
    EXPECT_EQ(link->Receiver(), controller.DeviceOf(second));
}

TEST_F(ReceiverLinkTest, UnplugOfAnotherDeviceIsIgnored)
{
    VirtualReceiver& receiver = PlugReceiver();
    VirtualReceiver& other = controller.Plug(0x1234, 0x5678);
    controller.Unplug(other);
    EXPECT_EQ(detached, 0);
    EXPECT_EQ(link->Receiver(), controller.DeviceOf(receiver));
    controller.Unplug(receiver);
    EXPECT_EQ(detached, 1);
    EXPECT_FALSE(link->ReceiverPresent());
}

TEST_F(ReceiverLinkTest, ReplugAttachesAgain)
{
    controller.Unplug(PlugReceiver());
    PlugReceiver();
    EXPECT_EQ(attached, 2);
    EXPECT_TRUE(link->ReceiverPresent());
}

} // namespace
} // namespace halcyrix::test
