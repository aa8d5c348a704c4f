#pragma once

#include "platform/local_listener.h"
#include "virtualmouse/virtual_receiver.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace halcyrix {

class LocalStream;

// Offers a virtual receiver on a local socket, so that the program finds it
// like a plugged-in receiver. One program at a time may hold it.
class VirtualMouseServer : public QObject {
    Q_OBJECT

public:
    VirtualMouseServer(VirtualReceiver& receiver, std::uint16_t vendorId, std::uint16_t productId,
                       QObject* parent = nullptr);
    ~VirtualMouseServer() override;

    // Listens on `socketPath`; false (with the reason in `error`) when it cannot.
    bool Listen(const QString& socketPath, QString& error);
    // Stops listening and drops every connection: the receiver is unplugged.
    void Close();
    bool Held() const { return owner_ != nullptr; }

signals:
    void HeldChanged(bool held);
    // A program asked to open the receiver while another held it.
    void OpenDenied();

private:
    void NewConnection(int fd);
    void ReadFrames(LocalStream* client);
    void ClientGone(LocalStream* client);
    // The holder gives the receiver back (closed it or hung up).
    void LetGo();
    void ForwardInputReport(const QByteArray& data);

    VirtualReceiver& receiver_;
    std::uint16_t vendorId_;
    std::uint16_t productId_;
    LocalListener listener_;
    struct Client {
        LocalStream* socket;
        QByteArray buffer;
    };
    std::vector<Client> clients_;
    LocalStream* owner_ = nullptr;
};

} // namespace halcyrix
