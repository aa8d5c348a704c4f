#pragma once

#include "hid/hid_controller.h"

#include <QFileSystemWatcher>
#include <QString>

#include <memory>
#include <vector>

namespace halcyrix {

// HID devices that are programs: virtual devices listening on local sockets
// in one folder (see virtual_device_protocol.h). A socket that appears is a
// device plugged in, a connection that closes is a device removed.
class SocketHidController : public HidController {
    Q_OBJECT

public:
    explicit SocketHidController(const QString& folder, QObject* parent = nullptr);
    ~SocketHidController() override;

    void Enumerate(const std::function<bool(HidDevice&)>& visit) override;
    HidDevice* CheckOut(const Predicate& predicate) override;
    void CheckIn(HidDevice* device) override;

    class Device;

private:
    void Rescan(bool announce);
    void Connect(const QString& path, bool announce);
    void ReadFrames(Device* device);
    void Disconnected(Device* device);

    QString folder_;
    QFileSystemWatcher watcher_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<std::unique_ptr<Device>> removed_;  // unplugged, deleted from the event loop
};

} // namespace halcyrix
