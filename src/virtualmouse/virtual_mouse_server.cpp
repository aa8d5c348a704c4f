#include "virtualmouse/virtual_mouse_server.h"

#include "hid/virtual_device_protocol.h"

#include <QFile>
#include <QLocalSocket>

#include <algorithm>

namespace halcyrix {

VirtualMouseServer::VirtualMouseServer(VirtualReceiver& receiver, std::uint16_t vendorId, std::uint16_t productId,
                                       QObject* parent)
    : QObject(parent), receiver_(receiver), vendorId_(vendorId), productId_(productId)
{
    connect(&server_, &QLocalServer::newConnection, this, &VirtualMouseServer::NewConnection);
    connect(&receiver_, &VirtualReceiver::InputReportReady, this, &VirtualMouseServer::ForwardInputReport);
}

VirtualMouseServer::~VirtualMouseServer() { Close(); }

bool VirtualMouseServer::Listen(const QString& socketPath, QString& error)
{
    // The socket file is the device's presence; a leftover one from a
    // crashed run would block the name.
    QLocalServer::removeServer(socketPath);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath)) {
        error = server_.errorString();
        return false;
    }
    path_ = socketPath;
    return true;
}

void VirtualMouseServer::Close()
{
    for (const Client& c : clients_) {
        c.socket->disconnect(this);
        c.socket->abort();
        c.socket->deleteLater();
    }
    clients_.clear();
    if (owner_ != nullptr) {
        owner_ = nullptr;
        emit HeldChanged(false);
    }
    server_.close();
    if (!path_.isEmpty())
        QFile::remove(path_);
    path_.clear();
}

void VirtualMouseServer::NewConnection()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        clients_.push_back({socket, {}});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrames(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { ClientGone(socket); });
        socket->write(EncodeHello(vendorId_, productId_, ReceiverReportDescriptor()));
        socket->flush();
    }
}

void VirtualMouseServer::ReadFrames(QLocalSocket* socket)
{
    const auto it = std::find_if(clients_.begin(), clients_.end(), [&](const Client& c) { return c.socket == socket; });
    if (it == clients_.end())
        return;
    it->buffer.append(socket->readAll());
    bool broken = false;
    while (auto frame = TakeFrame(it->buffer, broken)) {
        switch (frame->type) {
        case FrameType::Open: {
            const bool free = owner_ == nullptr || owner_ == socket;
            socket->write(EncodeFrame(free ? FrameType::Accepted : FrameType::Denied));
            socket->flush();
            if (free && owner_ == nullptr) {
                owner_ = socket;
                emit HeldChanged(true);
            }
            break;
        }
        case FrameType::Close:
            if (owner_ == socket) {
                owner_ = nullptr;
                emit HeldChanged(false);
            }
            break;
        case FrameType::Write:
            if (owner_ == socket) {
                const QByteArray& p = frame->payload;
                receiver_.ReceiveOutputReport(
                    std::span(reinterpret_cast<const std::uint8_t*>(p.data()), static_cast<std::size_t>(p.size())));
            }
            break;
        default:
            break;
        }
    }
    if (broken)
        socket->abort();
}

void VirtualMouseServer::ClientGone(QLocalSocket* socket)
{
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [&](const Client& c) { return c.socket == socket; }),
                   clients_.end());
    if (owner_ == socket) {
        owner_ = nullptr;
        emit HeldChanged(false);
    }
    socket->deleteLater();
}

void VirtualMouseServer::ForwardInputReport(const QByteArray& data)
{
    if (owner_ == nullptr)
        return;
    QByteArray report;
    report.append(static_cast<char>(kCommandReportId));
    report.append(data);
    owner_->write(EncodeFrame(FrameType::Input, report));
    owner_->flush();
}

} // namespace halcyrix
