/*
 * Tests how ReceiverLink finds, takes and gives back the receiver as devices are plugged,
 * unplugged and enumerated through the test controller. The fixture counts the link's Attached and
 * Detached signals, so each test checks both what the link holds and how often it announced a
 * change. The cases cover devices that only partly match, Start and Stop around plugging, two
 * receivers at once, and a vendor collection that follows a mouse collection. They also check the
 * battery state across unplug and replug.
 */
#include "support/device_fixture.h"

#include "device/receiver_identity.h"
#include "hid/hid_controller.h"
#include "support/descriptors.h"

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
        // Connected in the constructor, before any test plugs a receiver, so the counts include
        // the first attachment.
        QObject::connect(link, &ReceiverLink::Attached, [this] { ++attached; });
        QObject::connect(link, &ReceiverLink::Detached, [this] { ++detached; });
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
    // Enumerated by hand, so none of the three is taken even when the link actively looks for
    // devices.
    link->Enumerate();
    EXPECT_FALSE(link->ReceiverPresent());
    EXPECT_EQ(attached, 0);
}

TEST_F(ReceiverLinkTest, NothingHappensWhileNotListening)
{
    // While stopped, the link ignores the arrival; Start's enumeration must then find the receiver
    // already present.
    link->Stop();
    PlugReceiver();
    EXPECT_FALSE(link->ReceiverPresent());
    link->Start();
    EXPECT_TRUE(link->ReceiverPresent()) << "the start-up enumeration takes it";
}

TEST_F(ReceiverLinkTest, StartWhileHoldingAReceiverKeepsIt)
{
    VirtualReceiver& r = PlugReceiver();
    link->Start();
    EXPECT_EQ(link->Receiver(), controller.DeviceOf(r));
    EXPECT_TRUE(link->ReceiverPresent());
    EXPECT_EQ(attached, 1);
    // A new receiver is attached after the unplug only if the first one was checked in again.
    controller.Unplug(r);
    PlugReceiver();
    EXPECT_TRUE(link->ReceiverPresent()) << "the receiver was never stranded checked out";
}

TEST_F(ReceiverLinkTest, StopChecksTheReceiverIn)
{
    VirtualReceiver& r = PlugReceiver();
    link->Stop();
    EXPECT_EQ(detached, 1);
    EXPECT_FALSE(controller.DeviceOf(r)->CheckedOut());
    controller.Unplug(r);
    EXPECT_EQ(detached, 1) << "no events after Stop";
}

TEST_F(ReceiverLinkTest, ArrivalAndUnplugResetTheBattery)
{
    VirtualReceiver& r = PlugReceiver();
    // After these two battery reports, the value is 230 and charging is on.
    r.SendInputReport({0x75, 230, 0, 0, 0});
    r.SendInputReport({0x75, 0x00, 0, 0, 0});
    ASSERT_EQ(battery->BatteryValue(), 230);
    ASSERT_TRUE(battery->Charging());

    controller.Unplug(r);
    EXPECT_FALSE(battery->Charging()) << "the animation stops with the receiver";
    PlugReceiver();
    EXPECT_EQ(battery->BatteryValue(), -1) << "a new receiver starts unknown";
    EXPECT_EQ(battery->BatteryImageName(), "BatteryStateNone.bmp");
}

TEST_F(ReceiverLinkTest, TwoReceiversTheFirstIsTakenTheSecondOnUnplug)
{
    link->Stop();
    // Both receivers arrive while the link is stopped, so Start finds two and takes the first.
    VirtualReceiver& first = PlugReceiver();
    VirtualReceiver& second = PlugReceiver();
    link->Start();
    ASSERT_EQ(link->Receiver(), controller.DeviceOf(first));

    controller.Unplug(first);
    EXPECT_EQ(detached, 1);
    // Unplugging the first detaches it once and attaches the second, giving two attachments in
    // all.
    EXPECT_EQ(attached, 2);
    EXPECT_EQ(link->Receiver(), controller.DeviceOf(second));
}

TEST_F(ReceiverLinkTest, AVendorCollectionAfterAMouseCollectionIsTheReceiver)
{
    const auto descriptor = Concat({kMouseCollection, ReceiverReportDescriptor()});
    VirtualReceiver& r = controller.Plug(DefaultVid, DefaultPid, descriptor);
    // Acknowledgements come without latency for the Send below.
    r.SetAckLatency(0);
    ASSERT_TRUE(link->ReceiverPresent());
    EXPECT_EQ(link->Receiver(), controller.DeviceOf(r, 1)) << "the second collection of the interface";
    EXPECT_FALSE(controller.DeviceOf(r, 0)->CheckedOut());
    EXPECT_EQ(Send({0xB2, 0, 9, 0, 0, 4}), SendResult::Acknowledged) << "its reports reach the channel";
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
    // Plugged and unplugged at once, then plugged again.
    controller.Unplug(PlugReceiver());
    PlugReceiver();
    EXPECT_EQ(attached, 2);
    EXPECT_TRUE(link->ReceiverPresent());
}

} // namespace
} // namespace halcyrix::test
