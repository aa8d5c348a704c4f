#include "hid/socket_hid_controller.h"

#include "hid/virtual_device_protocol.h"

#include <QDir>
#include <QLocalSocket>

#include <algorithm>

namespace halcyrix {

namespace {

constexpr int kAnswerTimeoutMs = 1000;

enum class OpenState { Closed, Waiting, Open, Denied };

} // namespace

class SocketHidController::Device final : public HidDevice {
public:
    explicit Device(QString path) : path_(std::move(path)) {}

    std::uint16_t VendorId() const override { return vendorId_; }
    std::uint16_t ProductId() const override { return productId_; }
    const HidCapabilities& Capabilities() const override { return caps_; }
    bool PluggedIn() const override { return helloSeen_ && socket.state() == QLocalSocket::ConnectedState; }
    bool CheckedOut() const override { return open_ == OpenState::Open; }
    std::string Location() const override { return path_.toStdString(); }

    std::optional<std::size_t> WriteOutputReport(std::span<const std::uint8_t> report) override
    {
        if (!CheckedOut() || !PluggedIn())
            return std::nullopt;
        const QByteArray bytes(reinterpret_cast<const char*>(report.data()), static_cast<qsizetype>(report.size()));
        if (socket.write(EncodeFrame(FrameType::Write, bytes)) < 0)
            return std::nullopt;
        socket.flush();
        return report.size();
    }

    QLocalSocket socket;
    QByteArray buffer;
    bool helloSeen_ = false;
    bool announce_ = false;
    OpenState open_ = OpenState::Closed;
    std::uint16_t vendorId_ = 0;
    std::uint16_t productId_ = 0;
    HidCapabilities caps_;

private:
    QString path_;
};

SocketHidController::SocketHidController(const QString& folder, QObject* parent)
    : HidController(parent), folder_(folder)
{
    watcher_.addPath(folder_);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Rescan(true); });
    Rescan(false);
}

SocketHidController::~SocketHidController()
{
    for (auto& d : devices_)
        d->socket.disconnect(this);
    for (auto& d : removed_)
        d->socket.disconnect(this);
}

void SocketHidController::Rescan(bool announce)
{
    const QStringList sockets = QDir(folder_).entryList({"*.sock"}, QDir::System | QDir::Files);
    for (const QString& name : sockets) {
        const QString path = QDir(folder_).filePath(name);
        const bool known = std::any_of(devices_.begin(), devices_.end(),
                                       [&](const auto& d) { return d->Location() == path.toStdString(); });
        if (!known)
            Connect(path, announce);
    }
}

void SocketHidController::Connect(const QString& path, bool announce)
{
    auto device = std::make_unique<Device>(path);
    Device* d = device.get();
    d->announce_ = announce;
    connect(&d->socket, &QLocalSocket::readyRead, this, [this, d] { ReadFrames(d); });
    connect(&d->socket, &QLocalSocket::disconnected, this, [this, d] { Disconnected(d); });
    d->socket.connectToServer(path);
    if (!d->socket.waitForConnected(kAnswerTimeoutMs))
        return;  // a stale socket file: nobody listens
    devices_.push_back(std::move(device));
    // At start-up the enumeration must already see the device.
    if (!announce) {
        while (!d->helloSeen_ && d->socket.waitForReadyRead(kAnswerTimeoutMs)) {
        }
    }
}

void SocketHidController::ReadFrames(Device* d)
{
    d->buffer.append(d->socket.readAll());
    bool broken = false;
    while (auto frame = TakeFrame(d->buffer, broken)) {
        const QByteArray& p = frame->payload;
        switch (frame->type) {
        case FrameType::Hello: {
            if (d->helloSeen_ || p.size() < 4)
                break;
            const auto byteAt = [&](int i) { return static_cast<std::uint8_t>(p[i]); };
            d->vendorId_ = static_cast<std::uint16_t>(byteAt(0) | (byteAt(1) << 8));
            d->productId_ = static_cast<std::uint16_t>(byteAt(2) | (byteAt(3) << 8));
            const QByteArray descriptor = p.mid(4);
            d->caps_ = ParseReportDescriptor(std::span(reinterpret_cast<const std::uint8_t*>(descriptor.data()),
                                                       static_cast<std::size_t>(descriptor.size())))
                           .value_or(HidCapabilities{});
            d->helloSeen_ = true;
            if (d->announce_)
                emit DeviceArrived(d);
            break;
        }
        case FrameType::Accepted:
            if (d->open_ == OpenState::Waiting)
                d->open_ = OpenState::Open;
            break;
        case FrameType::Denied:
            if (d->open_ == OpenState::Waiting)
                d->open_ = OpenState::Denied;
            break;
        case FrameType::Input:
            if (d->CheckedOut() && !p.isEmpty())
                emit InputReport(d, static_cast<quint8>(p[0]), p.mid(1));
            break;
        default:
            break;  // frames the program sends are not expected back
        }
    }
    if (broken)
        d->socket.abort();
}

void SocketHidController::Disconnected(Device* d)
{
    const auto it = std::find_if(devices_.begin(), devices_.end(), [&](const auto& x) { return x.get() == d; });
    if (it == devices_.end())
        return;
    std::unique_ptr<Device> device = std::move(*it);
    devices_.erase(it);
    device->socket.disconnect(this);
    if (device->helloSeen_)
        emit DeviceRemoved(device.get());
    // The device's socket is the sender of the signal being handled: it goes
    // once control is back in the event loop (or with the controller).
    removed_.push_back(std::move(device));
    QMetaObject::invokeMethod(this, [this] { removed_.clear(); }, Qt::QueuedConnection);
}

void SocketHidController::Enumerate(const std::function<bool(HidDevice&)>& visit)
{
    std::vector<Device*> snapshot;
    for (auto& d : devices_) {
        if (d->helloSeen_)
            snapshot.push_back(d.get());
    }
    for (Device* d : snapshot) {
        if (!visit(*d))
            return;
    }
}

HidDevice* SocketHidController::CheckOut(const Predicate& predicate)
{
    for (auto& d : devices_) {
        if (!d->helloSeen_ || d->CheckedOut() || !predicate(*d))
            continue;
        d->open_ = OpenState::Waiting;
        d->socket.write(EncodeFrame(FrameType::Open));
        d->socket.flush();
        while (d->open_ == OpenState::Waiting && d->socket.waitForReadyRead(kAnswerTimeoutMs)) {
        }
        if (d->open_ == OpenState::Open)
            return d.get();
        d->open_ = OpenState::Closed;
    }
    return nullptr;
}

void SocketHidController::CheckIn(HidDevice* device)
{
    for (auto& d : devices_) {
        if (d.get() == device && d->CheckedOut()) {
            d->open_ = OpenState::Closed;
            d->socket.write(EncodeFrame(FrameType::Close));
            d->socket.flush();
        }
    }
}

} // namespace halcyrix
