#pragma once

#include "hid/hid_controller.h"

#include <QFileSystemWatcher>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace halcyrix {

// HID devices that are programs: virtual devices listening on local sockets
// in one folder (see virtual_device_protocol.h). A socket that appears is a
// device plugged in, a connection that closes is a device removed. As with
// hidraw, each top-level collection of a virtual device's descriptor is a
// device of its own on the shared connection. Connecting and the hello run
// on the event loop, every socket's at once and each with its deadline; a
// device is listed, and its arrival reported, once it has said hello.
class SocketHidController : public HidController {
    Q_OBJECT

public:
    explicit SocketHidController(const QString& folder, QObject* parent = nullptr);
    ~SocketHidController() override;

    void Enumerate(const std::function<bool(HidDevice&)>& visit) override;
    HidDevice* CheckOut(const Predicate& predicate) override;
    void CheckIn(HidDevice* device) override;
    void AwaitPendingDevices(QDeadlineTimer deadline) override;

    class Connection;
    class Device;

private:
    void Rescan();
    // Connects to the device at `path` unless already connected, trying a
    // refused connection again until `attemptsLeft` are used.
    void Connect(const QString& path, int attemptsLeft);
    bool Handshaking() const;
    void ReadFrames(Connection* connection);
    void TakeHello(Connection* connection, const QByteArray& payload);
    void Announce(std::uint64_t serial);
    // The device's holder let it go: its devices may be taken now.
    void TellFreed(Connection* connection);
    void DeliverInput(Connection* connection, const QByteArray& payload);
    bool OpenConnection(Connection& connection);
    // The connection ends (hung up, broken, or no hello in time): its devices are removed.
    void Drop(Connection* connection);
    std::vector<Device*> DevicesOf(const Connection* connection) const;

    QString folder_;
    QFileSystemWatcher watcher_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<std::unique_ptr<Device>> devices_;
    // Unplugged, deleted from the event loop: a connection's socket may be
    // the sender of the signal being handled.
    std::vector<std::unique_ptr<Connection>> removedConnections_;
    std::vector<std::unique_ptr<Device>> removedDevices_;
    std::uint64_t nextSerial_ = 1;
};

} // namespace halcyrix
