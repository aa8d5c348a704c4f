// The real hidraw path against an emulated device node. Runs under
// umockdev-wrapper: udev sees the sysfs tree of the testbed, the node's
// ioctls are answered by a handler here, and the node is a pty whose other
// end is bridged to the virtual mouse's firmware.

// GLib first: Qt's keyword macros would break its headers.
#include <umockdev.h>

#include "device/receiver_identity.h"
#include "hid/hidraw_controller.h"
#include "platform/file_locks.h"
#include "platform/unique_fd.h"
#include "profiles/factory_profile.h"
#include "support/descriptors.h"
#include "support/device_fixture.h"
#include "support/expected_commands.h"
#include "virtualmouse/virtual_receiver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace halcyrix::test {
namespace {

// Turns bytes into upper-case hex with two digits per byte and no separators, e.g. {0x05, 0xAB}
// becomes "05AB", the form the report_descriptor attribute below takes.
std::string Hex(std::span<const std::uint8_t> bytes)
{
    std::string text;
    char two[3];
    for (const std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        text += two;
    }
    return text;
}

// Builds a umockdev device description for receiver `number`. It holds four records separated by
// blank lines: the USB device, its interface, the HID device carrying the report descriptor, and
// the hidraw node. The paths depend only on `number` and `product`, so SysPath below can rebuild
// the node's path as long as both use the same product.
std::string ReceiverDescription(int number, std::uint16_t product, std::span<const std::uint8_t> descriptor)
{
    char id[64];
    // Names the HID device as bus:vendor:product.instance in four-digit hex, e.g. number 2 gives
    // an id ending in ".0002", under usb1/1-2, with node hidraw2 and MINOR=2.
    std::snprintf(id, sizeof id, "0003:%04X:%04X.%04X", DefaultVid, product, number);
    const std::string usb = "/devices/pci0000:00/usb1/1-" + std::to_string(number);
    const std::string hid = usb + "/1-" + std::to_string(number) + ":1.0/" + id;
    char hidId[64];
    // HID_ID spells the same bus, vendor and product as eight-digit hex fields, unlike the
    // four-digit fields of the device name.
    std::snprintf(hidId, sizeof hidId, "0003:%08X:%08X", DefaultVid, product);
    const std::string node = "hidraw" + std::to_string(number);
    // The hidraw record sits under the HID device's path, so udev finds its parent chain through
    // the interface and the USB device.
    return "P: " + usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n\n"
        + "P: " + usb + "/1-" + std::to_string(number) + ":1.0\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n\n"
        + "P: " + hid + "\nE: SUBSYSTEM=hid\nE: HID_ID=" + hidId + "\nH: report_descriptor="
        + Hex(descriptor) + "\n\n"
        + "P: " + hid + "/hidraw/" + node + "\nN: " + node + "\nE: SUBSYSTEM=hidraw\nE: DEVNAME=/dev/" + node
        + "\nE: MAJOR=243\nE: MINOR=" + std::to_string(number) + "\nL: device=../../../" + id + "\n";
}

// Answers the hidraw ioctls for every node, on a GLib loop of its own
// thread (the program's ioctl blocks until the answer comes).
class IoctlResponder {
public:
    explicit IoctlResponder(UMockdevTestbed* testbed) : testbed_(testbed), context_(g_main_context_new())
    {
        loop_ = g_main_loop_new(context_, FALSE);
        // Started last, once loop_ exists. Pushing the context as the thread default makes sources
        // created on this thread belong to this loop.
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(context_);
            g_main_loop_run(loop_);
            g_main_context_pop_thread_default(context_);
        });
    }

    // The loop is stopped and the thread joined before anything is unreferenced, so no handler can
    // still be running when its object is released.
    ~IoctlResponder()
    {
        g_main_loop_quit(loop_);
        thread_.join();
        for (UMockdevIoctlBase* h : handlers_)
            g_object_unref(h);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    // Must run on the responder's context so the handler is served there.
    void Attach(const std::string& devnode, std::uint16_t reportedProduct, std::span<const std::uint8_t> descriptor)
    {
        // Each descriptor gets its own heap vector. Growing descriptors_ then moves only the
        // unique_ptrs, so the raw pointer stored on a handler stays valid for the responder's
        // lifetime.
        descriptors_.push_back(std::make_unique<std::vector<std::uint8_t>>(descriptor.begin(), descriptor.end()));
        // Lives on this stack frame. That is sound only because Attach blocks below until the
        // callback has set `done`.
        struct Job {
            IoctlResponder* self;
            std::string devnode;
            std::uint16_t product;
            std::vector<std::uint8_t>* descriptor;
            bool done = false;
            std::mutex m{};
            std::condition_variable cv{};
        } job{this, devnode, reportedProduct, descriptors_.back().get(), false};
        // The handler is created and attached on the responder's context, which gives the ioctls
        // to the thread that keeps running while the test thread is blocked inside the program's
        // ioctl.
        g_main_context_invoke(
            context_,
            [](gpointer data) -> gboolean {
                auto* j = static_cast<Job*>(data);
                UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
                g_object_set_data(G_OBJECT(handler), "product", GUINT_TO_POINTER(j->product));
                g_object_set_data(G_OBJECT(handler), "descriptor", j->descriptor);
                g_signal_connect(handler, "handle-ioctl", G_CALLBACK(HandleIoctl), nullptr);
                // Ties this handler to one device node, so each receiver answers with its own
                // product and descriptor.
                umockdev_testbed_attach_ioctl(j->self->testbed_, j->devnode.c_str(), handler, nullptr);
                j->self->handlers_.push_back(handler);
                std::lock_guard lock(j->m);
                j->done = true;
                j->cv.notify_one();
                return G_SOURCE_REMOVE;
            },
            &job);
        // Waits for the callback to finish, so the node answers ioctls as soon as Attach returns.
        std::unique_lock lock(job.m);
        job.cv.wait(lock, [&] { return job.done; });
    }

private:
    // Serves three requests from the data stored on the handler. The size query and the descriptor
    // query read the same vector, so the length they report always agrees. Any other request
    // returns FALSE and is left unhandled here.
    static gboolean HandleIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, gpointer)
    {
        const gulong request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        const auto& descriptor =
            *static_cast<const std::vector<std::uint8_t>*>(g_object_get_data(G_OBJECT(handler), "descriptor"));
        if (request == HIDIOCGRAWINFO) {
            UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_devinfo), nullptr);
            // Resolving maps the caller's argument buffer, which is then written in place.
            auto* info = reinterpret_cast<hidraw_devinfo*>(data->data);
            // Bus 3 is USB, the same bus the "0003" in the sysfs names gives.
            info->bustype = 3;
            info->vendor = static_cast<__s16>(DefaultVid);
            // This product comes from Attach, not from sysfs, so a test can make the node disagree
            // with what udev lists.
            info->product = static_cast<__s16>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(handler), "product")));
        } else if (request == HIDIOCGRDESCSIZE) {
            UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), nullptr);
            *reinterpret_cast<int*>(data->data) = static_cast<int>(descriptor.size());
        } else if (request == HIDIOCGRDESC) {
            UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), nullptr);
            auto* d = reinterpret_cast<hidraw_report_descriptor*>(data->data);
            d->size = static_cast<__u32>(descriptor.size());
            std::copy(descriptor.begin(), descriptor.end(), d->value);
        } else {
            // No completion is sent for requests this handler does not know.
            return FALSE;
        }
        // Completes the call with result 0 and errno 0; that completion is what releases the
        // program's blocked ioctl.
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }

    UMockdevTestbed* testbed_;
    GMainContext* context_;
    GMainLoop* loop_;
    std::thread thread_;
    // Owned references, released in the destructor after the thread has stopped.
    std::vector<UMockdevIoctlBase*> handlers_;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> descriptors_;  // read by the handlers
};

// Connects the pty master of a node to a virtual receiver: output reports
// (7 bytes each) go to the firmware, its input reports come back one at a
// time. A pty is a byte stream, so the next report is written only once the
// program has read the previous one, as each read of a real node returns one
// report.
class PtyBridge : public QObject {
public:
    // `master` is the node's pty master from the testbed. The slave is opened a second time here
    // only to measure how many bytes wait unread on the program's side.
    PtyBridge(int master, VirtualReceiver& receiver)
        : master_(master), slave_(::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC)),
          notifier_(master, QSocketNotifier::Read)
    {
        termios raw{};
        tcgetattr(master_, &raw);
        // Raw mode keeps the line discipline from echoing or translating bytes, which would
        // corrupt binary reports.
        cfmakeraw(&raw);
        tcsetattr(master_, TCSANOW, &raw);
        // Reads may split or merge reports. Bytes pile up in incoming_ and are cut into 7-byte
        // output reports; a tail shorter than 7 waits for the next read. For example, reads of 10
        // and then 4 bytes yield one report, keep 3 bytes, then yield a second.
        connect(&notifier_, &QSocketNotifier::activated, this, [this, &receiver] {
            std::uint8_t chunk[256];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n <= 0)
                return;
            incoming_.insert(incoming_.end(), chunk, chunk + n);
            while (incoming_.size() >= 7) {
                receiver.ReceiveOutputReport(std::span(incoming_.data(), 7));
                incoming_.erase(incoming_.begin(), incoming_.begin() + 7);
            }
        });
        // Each firmware report gets the command report id in front, as a hidraw read of a numbered
        // report carries it, and is queued. The timer is started only if it is idle.
        connect(&receiver, &VirtualReceiver::InputReportReady, this, [this](const QByteArray& data) {
            outgoing_.push_back(QByteArray(1, static_cast<char>(kCommandReportId)) + data);
            if (!sending_.isActive())
                sending_.start();
        });
        // Polls the queue every millisecond and stops itself when the queue is empty.
        sending_.setInterval(1);
        connect(&sending_, &QTimer::timeout, this, [this] {
            if (outgoing_.empty()) {
                sending_.stop();
                return;
            }
            // The pty moves written bytes to the reading side a moment
            // later: wait until the last report was seen there and read.
            int unread = 0;
            // Without a usable slave, or if FIONREAD fails, reports are written with no pacing.
            if (slave_ && ::ioctl(slave_.get(), FIONREAD, &unread) == 0) {
                seenUnread_ = seenUnread_ || unread > 0;
                // A write becomes visible on the slave a little later. Until unread bytes have
                // been seen once, the next report waits up to 20 ms. For example: write at t=0; at
                // 1 ms nothing is unread, so it waits; at 2 ms 8 bytes are unread and seen; at 5
                // ms 0 are unread, so the next report goes. If the program reads before the bytes
                // are ever observed, the 20 ms limit lets the queue move on.
                if (unread > 0 || (!seenUnread_ && sinceWrite_.isValid() && sinceWrite_.elapsed() < 20))
                    return;
            }
            const QByteArray report = outgoing_.front();
            outgoing_.pop_front();
            [[maybe_unused]] const ssize_t n = ::write(master_, report.data(), static_cast<std::size_t>(report.size()));
            // Restarts the pacing for the report just written. sinceWrite_ is invalid before the
            // first write, so the first report goes at once.
            seenUnread_ = false;
            sinceWrite_.start();
        });
    }

    // A report as the mouse would send it, e.g. a battery sample.
    void Send(const InputReportData& data, VirtualReceiver& receiver) { receiver.SendInputReport(data); }

private:
    int master_;
    UniqueFd slave_;  // only to see how much the program has not read yet
    QSocketNotifier notifier_;
    // Holds partial output reports between reads; its size stays below 7 after each read is
    // processed.
    std::vector<std::uint8_t> incoming_;
    std::deque<QByteArray> outgoing_;
    QTimer sending_;
    QElapsedTimer sinceWrite_;
    // Whether the last written report has shown up unread on the slave at least once.
    bool seenUnread_ = false;
};

class HidrawControllerTest : public testing::Test {
protected:
    // testbed_ is declared before responder_, so it exists when the responder is built with it.
    HidrawControllerTest() : testbed_(umockdev_testbed_new()), responder_(testbed_)
    {
        state.Folders = {dir.path(), dir.path()};
        state.Settings.Vid = DefaultVid;
        state.Settings.Pid = DefaultPid;
        ResetProfiles(state.Profiles.Table, state.Profiles.ProfileBusy, -1);
    }
    ~HidrawControllerTest() override { g_object_unref(testbed_); }

    // Adds receiver `number` (its node is /dev/hidraw<number>) whose
    // HIDIOCGRAWINFO reports `reportedProduct`.
    void AddReceiver(int number, std::uint16_t reportedProduct = DefaultPid,
                     std::span<const std::uint8_t> descriptor = ReceiverReportDescriptor())
    {
        // ASSERT_TRUE in a void helper only leaves this helper. A test that needs the receiver
        // stops at its own later assertions.
        GError* error = nullptr;
        ASSERT_TRUE(umockdev_testbed_add_from_string(testbed_,
                                                     ReceiverDescription(number, DefaultPid, descriptor).c_str(), &error))
            << (error ? error->message : "");
        // The description always uses DefaultPid, so udev lists every receiver under that product,
        // while the ioctl answers with `reportedProduct`.
        const std::string node = "/dev/hidraw" + std::to_string(number);
        responder_.Attach(node, reportedProduct, descriptor);
        // The receiver is created before its bridge, which keeps a reference to it. bridges_ is
        // declared after receivers_, so bridges are destroyed first.
        receivers_.push_back(std::make_unique<VirtualReceiver>());
        receivers_.back()->SetAckLatency(0);
        bridges_.push_back(
            std::make_unique<PtyBridge>(umockdev_testbed_get_dev_fd(testbed_, node.c_str()), *receivers_.back()));
    }

    // Rebuilds the hidraw node's sysfs path from ReceiverDescription, with the /sys prefix uevents
    // need. It matches only receivers described with DefaultPid, which is how AddReceiver
    // describes every one.
    std::string SysPath(int number) const
    {
        char id[64];
        std::snprintf(id, sizeof id, "0003:%04X:%04X.%04X", DefaultVid, DefaultPid, number);
        return "/sys/devices/pci0000:00/usb1/1-" + std::to_string(number) + "/1-" + std::to_string(number)
            + ":1.0/" + id + "/hidraw/hidraw" + std::to_string(number);
    }

    // Runs the Qt event loop in slices of up to 10 ms until the condition holds or `ms` passes.
    // The last check is made after the deadline, so a condition that becomes true in the final
    // slice still counts.
    static bool WaitFor(const std::function<bool()>& condition, int ms = 2000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    TempDir dir;
    AppState state;
    UMockdevTestbed* testbed_;
    IoctlResponder responder_;
    std::vector<std::unique_ptr<VirtualReceiver>> receivers_;
    std::vector<std::unique_ptr<PtyBridge>> bridges_;
};

TEST_F(HidrawControllerTest, ListsTheReceiverWithItsIdentityAndCapabilities)
{
    AddReceiver(0);
    HidrawController controller;
    ReceiverLink link(controller, ReceiverIdentityOf(state.Settings));
    std::vector<HidDevice*> devices;
    controller.Enumerate([&](HidDevice& d) {
        devices.push_back(&d);
        return true;
    });
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->Location(), "/dev/hidraw0");
    EXPECT_EQ(devices[0]->VendorId(), DefaultVid);
    // Seven bytes, the output report size the bridge splits incoming data by.
    EXPECT_EQ(devices[0]->Capabilities().OutputReportLength, 7u);
    EXPECT_TRUE(link.IsReceiver(*devices[0]));
}

TEST_F(HidrawControllerTest, WritesTheFactoryProfileThroughTheNode)
{
    AddReceiver(0);
    HidrawController controller;
    DeviceLink device(controller, ReceiverIdentityOf(state.Settings), BatteryThresholdsOf(state.Settings),
                      AppliedProfileOf(state), {2000, 5});
    ProfileWriter& writer = device.Writer();
    receivers_[0]->Firmware().SetConfirmsConfiguration(false);
    device.Start();
    ASSERT_TRUE(device.Link().ReceiverPresent());

    EXPECT_EQ(Await<SendResult>([&](auto done) { writer.Write(done); }, 10000), SendResult::Acknowledged);
    EXPECT_EQ(receivers_[0]->Firmware().ReceivedCommands(), FactoryProfileCommands(0));
    EXPECT_TRUE(writer.ResendTimer().isActive()) << "every command was acknowledged through the node";
}

TEST_F(HidrawControllerTest, InputReportsArriveOnTheGuiThread)
{
    AddReceiver(0);
    HidrawController controller;
    ReceiverLink link(controller, ReceiverIdentityOf(state.Settings));
    CommandChannel channel(link);
    link.Start();
    std::vector<int> levels;
    QObject::connect(&channel, &CommandChannel::CpiLevelReported, [&](std::uint8_t level) { levels.push_back(level); });
    // One at a time: the emulated node is a byte stream, a real one is not.
    receivers_[0]->SendInputReport({'v', 3, 0, 0, 0});
    ASSERT_TRUE(WaitFor([&] { return levels.size() == 1; }));
    receivers_[0]->SendInputReport({'v', 4, 0, 0, 0});
    ASSERT_TRUE(WaitFor([&] { return levels.size() == 2; }));
    EXPECT_EQ(levels, (std::vector<int>{3, 4}));
}

TEST_F(HidrawControllerTest, AReceiverWhoseVendorCollectionFollowsAMouseCollectionIsUsed)
{
    // A descriptor with two top-level collections; the enumeration below lists the node once per
    // collection, suffixed #1 and #2.
    const auto descriptor = Concat({kMouseCollection, ReceiverReportDescriptor()});
    AddReceiver(0, DefaultPid, descriptor);
    HidrawController controller;
    std::vector<std::string> locations;
    controller.Enumerate([&](HidDevice& d) {
        locations.push_back(d.Location());
        return true;
    });
    EXPECT_EQ(locations, (std::vector<std::string>{"/dev/hidraw0 #1", "/dev/hidraw0 #2"}));

    DeviceLink device(controller, ReceiverIdentityOf(state.Settings), BatteryThresholdsOf(state.Settings),
                      AppliedProfileOf(state), {2000, 5});
    device.Start();
    ASSERT_TRUE(device.Link().ReceiverPresent());
    // The vendor collection is the second, so it is the one taken.
    EXPECT_EQ(device.Link().Receiver()->Location(), "/dev/hidraw0 #2");
    std::optional<SendResult> sent;
    device.Channel().Send({0xB2, 0, 9, 0, 0, 4}, [&](SendResult r) { sent = r; });
    ASSERT_TRUE(WaitFor([&] { return sent.has_value(); }));
    EXPECT_EQ(sent, SendResult::Acknowledged) << "the echo, report 5, reached the vendor collection";
}

TEST_F(HidrawControllerTest, ANodeThatIsAnotherDeviceIsNotOpened)
{
    // udev still lists DefaultPid for this node; only the HIDIOCGRAWINFO answer shows the other
    // product.
    AddReceiver(0, DefaultPid + 1);  // the node answers with another product
    HidrawController controller;
    ReceiverLink link(controller, ReceiverIdentityOf(state.Settings));
    link.Start();
    EXPECT_FALSE(link.ReceiverPresent());
}

TEST_F(HidrawControllerTest, CheckOutIsExclusive)
{
    AddReceiver(0);
    // Two controllers in one process, so the exclusivity under test does not depend on separate
    // processes.
    HidrawController first;
    HidrawController second;
    ReceiverLink firstLink(first, ReceiverIdentityOf(state.Settings));
    ReceiverLink secondLink(second, ReceiverIdentityOf(state.Settings));
    firstLink.Start();
    ASSERT_TRUE(firstLink.ReceiverPresent());
    secondLink.Start();
    EXPECT_FALSE(secondLink.ReceiverPresent()) << "another program holds the receiver";
}

// Closing a node sends no udev event: the program that could not open it
// must notice the holder's close on its own, and say meanwhile why it has
// no receiver.
TEST_F(HidrawControllerTest, AReceiverHeldAtTheStartIsTakenOnceItsHolderLetsGo)
{
    AddReceiver(0);
    HidrawController holderController;
    auto holder = std::make_unique<ReceiverLink>(holderController, ReceiverIdentityOf(state.Settings));
    holder->Start();
    ASSERT_TRUE(holder->ReceiverPresent());

    HidrawController controller;
    DeviceLink device(controller, ReceiverIdentityOf(state.Settings), BatteryThresholdsOf(state.Settings),
                      AppliedProfileOf(state), {2000, 5});
    int freed = 0;
    QObject::connect(&controller, &HidController::DeviceFreed, [&] { ++freed; });
    device.Start();
    ASSERT_FALSE(device.Link().ReceiverPresent());
    // Both holders live in this process, so the holder named is this test's own pid.
    EXPECT_EQ(device.Link().OpenProblem(), "it is in use by " + DescribeProcess(::getpid()));
    // Its own failed attempt closes the node too: that must not become a
    // stream of attempts.
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(freed, 0);

    holder->Stop();  // checks the receiver in: the node is closed
    ASSERT_TRUE(WaitFor([&] { return device.Link().ReceiverPresent(); }, 5000)) << "no replug needed";
    EXPECT_EQ(device.Link().OpenProblem(), "");
    std::optional<SendResult> sent;
    device.Channel().Send({0xB2, 0, 9, 0, 0, 4}, [&](SendResult r) { sent = r; });
    ASSERT_TRUE(WaitFor([&] { return sent.has_value(); }));
    EXPECT_EQ(sent, SendResult::Acknowledged);
}

TEST_F(HidrawControllerTest, AHeldReceiverThatIsUnpluggedIsNoLongerWaitedFor)
{
    AddReceiver(0);
    HidrawController holderController;
    ReceiverLink holder(holderController, ReceiverIdentityOf(state.Settings));
    holder.Start();
    HidrawController controller;
    ReceiverLink link(controller, ReceiverIdentityOf(state.Settings));
    int freed = 0;
    QObject::connect(&controller, &HidController::DeviceFreed, [&] { ++freed; });
    link.Start();
    ASSERT_FALSE(link.OpenProblem().empty());

    // The syspath must match the described node, or the monitor would not tie the removal to the
    // held receiver.
    umockdev_testbed_uevent(testbed_, SysPath(0).c_str(), "remove");
    ASSERT_TRUE(WaitFor([&] { return link.OpenProblem().empty(); })) << "an unplugged receiver is in nobody's use";
    holder.Stop();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The holder's close comes after the removal, so a DeviceFreed here would mean the removed
    // node was still being watched.
    EXPECT_EQ(freed, 0) << "the node that went is not watched";
    EXPECT_FALSE(link.ReceiverPresent());
}

TEST_F(HidrawControllerTest, RemoveAndAddEventsDetachAndAttach)
{
    AddReceiver(0);
    HidrawController controller;
    ReceiverLink link(controller, ReceiverIdentityOf(state.Settings));
    int attached = 0, detached = 0;
    QObject::connect(&link, &ReceiverLink::Attached, [&] { ++attached; });
    QObject::connect(&link, &ReceiverLink::Detached, [&] { ++detached; });
    link.Start();
    ASSERT_EQ(attached, 1);

    // Removal and arrival are sent on the same syspath, so the second Attached is the same node
    // coming back.
    umockdev_testbed_uevent(testbed_, SysPath(0).c_str(), "remove");
    ASSERT_TRUE(WaitFor([&] { return detached == 1; })) << "the udev monitor saw the removal";
    EXPECT_FALSE(link.ReceiverPresent());

    umockdev_testbed_uevent(testbed_, SysPath(0).c_str(), "add");
    ASSERT_TRUE(WaitFor([&] { return attached == 2; })) << "the udev monitor saw the arrival";
    EXPECT_TRUE(link.ReceiverPresent());
}

TEST_F(HidrawControllerTest, AReceiverPluggedInAfterTheStartIsTakenEachTimeAndAnswers)
{
    HidrawController controller;
    DeviceLink device(controller, ReceiverIdentityOf(state.Settings), BatteryThresholdsOf(state.Settings),
                      AppliedProfileOf(state), {2000, 5});
    int attached = 0;
    QObject::connect(&device.Link(), &ReceiverLink::Attached, [&] { ++attached; });
    device.Start();
    ASSERT_FALSE(device.Link().ReceiverPresent());

    AddReceiver(0);
    // Two passes, to show that a node taken once, then removed, is taken again on the next add.
    for (int plugged = 1; plugged <= 2; ++plugged) {
        // The add event is sent explicitly each pass; the node was already in the testbed since
        // AddReceiver, but the link had not taken it.
        umockdev_testbed_uevent(testbed_, SysPath(0).c_str(), "add");
        ASSERT_TRUE(WaitFor([&] { return attached == plugged; })) << "plugged in " << plugged;
        std::optional<SendResult> sent;
        device.Channel().Send({0xB2, 0, 9, 0, 0, 4}, [&](SendResult r) { sent = r; });
        ASSERT_TRUE(WaitFor([&] { return sent.has_value(); }));
        EXPECT_EQ(sent, SendResult::Acknowledged) << "plugged in " << plugged;
        umockdev_testbed_uevent(testbed_, SysPath(0).c_str(), "remove");
        ASSERT_TRUE(WaitFor([&] { return !device.Link().ReceiverPresent(); })) << "unplugged " << plugged;
    }
}

} // namespace
} // namespace halcyrix::test
