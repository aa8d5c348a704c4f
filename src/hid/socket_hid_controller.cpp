#include "hid/socket_hid_controller.h"

#include "hid/virtual_device_protocol.h"
#include "platform/local_stream.h"
#include "platform/private_folder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <cerrno>

namespace halcyrix {

namespace {

// A device has this long to take the connection and say hello, and to
// answer an open; one that does not is skipped.
constexpr int kAnswerTimeoutMs = 1000;
// A device's socket file appears a moment before it listens: a refused
// connection is tried again this often, this many times.
constexpr int kConnectRetryMs = 50;
constexpr int kConnectAttempts = 20;

enum class OpenState { Closed, Waiting, Open, Denied };

} // namespace

// One virtual device's socket: its identity and descriptor once it has said
// hello, and whether the program holds it open.
class SocketHidController::Connection {
public:
    Connection(QString socketPath, std::uint64_t number) : path(std::move(socketPath)), serial(number) {}

    bool Alive() const { return helloSeen && !gone && socket.Connected(); }

    QString path;
    std::uint64_t serial;  // queued calls find the connection by it, as it may be gone by then
    LocalStream socket;
    QTimer helloDeadline;
    QByteArray buffer;
    std::vector<QByteArray> earlyInput;  // input that came with the accept, before the check-out ended
    bool helloSeen = false;
    bool gone = false;
    OpenState open = OpenState::Closed;
    std::string openProblem;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    HidDescriptor descriptor;
};

class SocketHidController::Device final : public HidDevice {
public:
    Device(Connection& connection, std::size_t collection) : connection_(connection), collection_(collection) {}

    std::uint16_t VendorId() const override { return connection_.vendorId; }
    std::uint16_t ProductId() const override { return connection_.productId; }
    const HidCapabilities& Capabilities() const override { return connection_.descriptor.Collections.at(collection_); }
    bool PluggedIn() const override { return connection_.Alive(); }
    bool CheckedOut() const override { return checkedOut; }
    std::string OpenProblem() const override { return connection_.openProblem; }
    std::string Location() const override
    {
        const std::string path = connection_.path.toStdString();
        return connection_.descriptor.Collections.size() <= 1 ? path : path + " #" + std::to_string(collection_ + 1);
    }

    std::optional<std::size_t> WriteOutputReport(std::span<const std::uint8_t> report) override
    {
        if (!checkedOut || !PluggedIn())
            return std::nullopt;
        const QByteArray bytes(reinterpret_cast<const char*>(report.data()), static_cast<qsizetype>(report.size()));
        if (!connection_.socket.Write(EncodeFrame(FrameType::Write, bytes)))
            return std::nullopt;
        return report.size();
    }

    Connection& Owner() const { return connection_; }
    std::size_t Collection() const { return collection_; }
    bool checkedOut = false;

private:
    Connection& connection_;
    std::size_t collection_;
};

SocketHidController::SocketHidController(const QString& folder, QObject* parent)
    : HidController(parent), folder_(folder)
{
    watcher_.addPath(folder_);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &SocketHidController::Rescan);
    Rescan();
}

SocketHidController::~SocketHidController()
{
    for (auto& c : connections_)
        c->socket.disconnect(this);
    for (auto& c : removedConnections_)
        c->socket.disconnect(this);
}

bool SocketHidController::Handshaking() const
{
    return std::any_of(connections_.begin(), connections_.end(), [](const auto& c) { return !c->helloSeen; });
}

void SocketHidController::AwaitPendingDevices(QDeadlineTimer deadline)
{
    // Each handshake ends by its own deadline; this one only guards the loop.
    const QDeadlineTimer guard = std::min(deadline, QDeadlineTimer(2 * kAnswerTimeoutMs));
    // The guard's deadline as a timer, which also wakes the wait below;
    // precise, since a coarse one may fire before the deadline has passed.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(static_cast<int>(guard.remainingTime()));
    while (Handshaking() && wake.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void SocketHidController::Rescan()
{
    // Filtered here rather than by a name pattern, which would compile a
    // regular expression at every start.
    const QStringList names = QDir(folder_).entryList(QDir::System | QDir::Files);
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String(".sock")))
            Connect(QDir(folder_).filePath(name), kConnectAttempts);
    }
}

// Nothing here waits: a device that takes the connection and never says
// hello, or never takes it, costs its deadline on the event loop, not on
// the caller, and every socket's handshake runs at the same time.
void SocketHidController::Connect(const QString& path, int attemptsLeft)
{
    const bool known = std::any_of(connections_.begin(), connections_.end(),
                                   [&](const auto& c) { return c->path == path; });
    // A socket someone else placed here could pose as the receiver.
    if (known || !SocketFileIsOurs(path.toStdString()))
        return;
    auto connection = std::make_unique<Connection>(path, nextSerial_++);
    Connection* c = connection.get();
    if (const int error = c->socket.ConnectTo(path.toStdString()); error != 0) {
        // Not listening yet, or busy; otherwise a stale socket file: nothing to follow.
        if ((error == ECONNREFUSED || error == EAGAIN) && attemptsLeft > 1)
            QTimer::singleShot(kConnectRetryMs, this, [this, path, attemptsLeft] { Connect(path, attemptsLeft - 1); });
        return;
    }
    // A server of another user could pose as the receiver.
    if (!PeerIsOurs(c->socket.Descriptor()))
        return;
    connections_.push_back(std::move(connection));
    connect(&c->socket, &LocalStream::ReadyRead, this, [this, c] { ReadFrames(c); });
    connect(&c->socket, &LocalStream::Disconnected, this, [this, c] { Drop(c); });
    c->helloDeadline.setSingleShot(true);
    connect(&c->helloDeadline, &QTimer::timeout, this, [this, c] {
        if (!c->helloSeen)
            Drop(c);
    });
    c->helloDeadline.start(kAnswerTimeoutMs);
}

void SocketHidController::ReadFrames(Connection* c)
{
    if (c->gone)
        return;
    c->buffer.append(c->socket.ReadAll());
    bool broken = false;
    while (auto frame = TakeFrame(c->buffer, broken)) {
        switch (frame->type) {
        case FrameType::Hello:
            TakeHello(c, frame->payload);
            break;
        case FrameType::Accepted:
            if (c->open == OpenState::Waiting)
                c->open = OpenState::Open;
            break;
        case FrameType::Denied:
            if (c->open == OpenState::Waiting)
                c->open = OpenState::Denied;
            break;
        case FrameType::Freed:
            // May come with the denial it follows, while the open still reads.
            if (c->open == OpenState::Closed || c->open == OpenState::Denied)
                TellFreed(c);
            break;
        case FrameType::Input:
            if (c->open == OpenState::Open)  // else late, or early: nobody listens
                DeliverInput(c, frame->payload);
            break;
        default:
            break;  // frames the program sends are not expected back
        }
        if (c->gone || broken)
            break;
    }
    if (broken && !c->gone)
        Drop(c);
}

void SocketHidController::TakeHello(Connection* c, const QByteArray& p)
{
    if (c->helloSeen || p.size() < 4)
        return;
    const auto byteAt = [&](int i) { return static_cast<std::uint8_t>(p[i]); };
    c->vendorId = static_cast<std::uint16_t>(byteAt(0) | (byteAt(1) << 8));
    c->productId = static_cast<std::uint16_t>(byteAt(2) | (byteAt(3) << 8));
    const QByteArray descriptor = p.mid(4);
    c->descriptor = ParseReportDescriptor(std::span(reinterpret_cast<const std::uint8_t*>(descriptor.data()),
                                                    static_cast<std::size_t>(descriptor.size())))
                        .value_or(HidDescriptor{{HidCapabilities{}}, false});
    c->helloSeen = true;
    c->helloDeadline.stop();
    for (std::size_t k = 0; k < c->descriptor.Collections.size(); ++k)
        devices_.push_back(std::make_unique<Device>(*c, k));
    // Announced from the event loop, never from here: a listener takes the
    // device at once, and its open must not wait inside the very reader
    // that would read the answer.
    const std::uint64_t serial = c->serial;
    QMetaObject::invokeMethod(this, [this, serial] { Announce(serial); }, Qt::QueuedConnection);
}

void SocketHidController::Announce(std::uint64_t serial)
{
    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                 [serial](const auto& c) { return c->serial == serial; });
    if (it == connections_.end())
        return;
    // A listener may make devices go; each is looked up again before it is announced.
    for (Device* d : DevicesOf(it->get())) {
        if (std::any_of(devices_.begin(), devices_.end(), [d](const auto& x) { return x.get() == d; }))
            emit DeviceArrived(d);
    }
}

void SocketHidController::TellFreed(Connection* c)
{
    // From the event loop, as an arrival: a listener opens the device at once.
    const std::uint64_t serial = c->serial;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            const auto it = std::find_if(connections_.begin(), connections_.end(),
                                         [serial](const auto& x) { return x->serial == serial; });
            if (it == connections_.end() || (*it)->open != OpenState::Closed)
                return;
            for (Device* d : DevicesOf(it->get())) {
                if (std::any_of(devices_.begin(), devices_.end(), [d](const auto& x) { return x.get() == d; })
                    && !d->CheckedOut())
                    emit DeviceFreed(d);
            }
        },
        Qt::QueuedConnection);
}

void SocketHidController::DeliverInput(Connection* c, const QByteArray& p)
{
    if (p.isEmpty())
        return;
    const bool numbered = c->descriptor.NumberedReports;
    const auto id = numbered ? static_cast<quint8>(p[0]) : quint8{0};
    const auto devices = DevicesOf(c);
    if (std::none_of(devices.begin(), devices.end(), [](Device* d) { return d->CheckedOut(); })) {
        // Opened, but the check-out has not ended yet: keep it for then.
        if (c->earlyInput.size() < 64)
            c->earlyInput.push_back(p);
        return;
    }
    for (Device* d : devices) {
        if (d->CheckedOut() && d->Capabilities().HasInputReport(id)) {
            emit InputReport(d, id, numbered ? p.mid(1) : p);
            return;
        }
    }
}

void SocketHidController::Drop(Connection* c)
{
    const auto it = std::find_if(connections_.begin(), connections_.end(), [&](const auto& x) { return x.get() == c; });
    if (it == connections_.end() || c->gone)
        return;
    c->gone = true;
    c->helloDeadline.stop();
    c->socket.disconnect(this);
    c->socket.Abort();
    auto gone = TakeDevices(devices_, [c](const Device& d) { return &d.Owner() == c; });
    removedConnections_.push_back(std::move(*it));
    connections_.erase(it);
    for (const auto& d : gone)
        emit DeviceRemoved(d.get());
    for (auto& d : gone)
        removedDevices_.push_back(std::move(d));
    // Deleted from the event loop: the connection's socket may be the sender
    // of the signal being handled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            removedDevices_.clear();
            removedConnections_.clear();
        },
        Qt::QueuedConnection);
}

std::vector<SocketHidController::Device*> SocketHidController::DevicesOf(const Connection* c) const
{
    std::vector<Device*> result;
    for (const auto& d : devices_) {
        if (&d->Owner() == c)
            result.push_back(d.get());
    }
    return result;
}

void SocketHidController::Enumerate(const std::function<bool(HidDevice&)>& visit) { VisitSnapshot(devices_, visit); }

HidDevice* SocketHidController::CheckOut(const Predicate& predicate)
{
    // Opening waits for the device's answer, and the device may go while we
    // wait: walk a snapshot and look each device up again before using it.
    std::vector<Device*> snapshot;
    for (auto& d : devices_)
        snapshot.push_back(d.get());
    const auto present = [this](Device* d) {
        return std::any_of(devices_.begin(), devices_.end(), [d](const auto& x) { return x.get() == d; });
    };
    for (Device* d : snapshot) {
        if (!present(d) || d->CheckedOut() || !predicate(*d))
            continue;
        if (!OpenConnection(d->Owner()) || !present(d))
            continue;
        d->checkedOut = true;
        // Reports that came with the accept reach the program once it
        // holds the device.
        Connection* c = &d->Owner();
        if (!c->earlyInput.empty()) {
            const std::uint64_t serial = c->serial;
            QMetaObject::invokeMethod(
                this,
                [this, serial] {
                    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                                 [serial](const auto& x) { return x->serial == serial; });
                    if (it == connections_.end())
                        return;
                    Connection* alive = it->get();
                    for (const QByteArray& p : std::exchange(alive->earlyInput, {}))
                        DeliverInput(alive, p);
                },
                Qt::QueuedConnection);
        }
        return d;
    }
    return nullptr;
}

bool SocketHidController::OpenConnection(Connection& c)
{
    if (c.open == OpenState::Open)
        return true;
    c.open = OpenState::Waiting;
    c.earlyInput.clear();
    c.socket.Write(EncodeFrame(FrameType::Open));
    // The answer is read here rather than by the readyRead handler: the open
    // may be asked for from inside that handler (an input report's listener
    // reacting), and the socket does not call it again until it returns.
    const QDeadlineTimer deadline(kAnswerTimeoutMs);
    while (c.open == OpenState::Waiting && !c.gone && !deadline.hasExpired()) {
        if (c.socket.Available() == 0 && !c.socket.WaitForReadable(static_cast<int>(deadline.remainingTime())))
            break;
        ReadFrames(&c);
    }
    if (c.open == OpenState::Open && !c.gone) {
        c.openProblem.clear();
        return true;
    }
    if (c.gone) {
        c.openProblem = "it went away";
    } else if (c.open == OpenState::Denied) {
        c.openProblem = "it is in use by another program";
    } else {
        c.openProblem = "it did not answer in time";
        // An accept still on its way must not leave the device held by
        // nobody: take back the open.
        c.socket.Write(EncodeFrame(FrameType::Close));
    }
    c.open = OpenState::Closed;
    return false;
}

void SocketHidController::CheckIn(HidDevice* device)
{
    const auto it = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.get() == device; });
    if (it == devices_.end() || !(*it)->CheckedOut())
        return;
    (*it)->checkedOut = false;
    Connection& c = (*it)->Owner();
    const auto others = DevicesOf(&c);
    if (std::none_of(others.begin(), others.end(), [](Device* d) { return d->CheckedOut(); }) && !c.gone) {
        c.open = OpenState::Closed;
        c.socket.Write(EncodeFrame(FrameType::Close));
    }
}

} // namespace halcyrix
