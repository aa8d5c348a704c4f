/*
 * Serves the virtual receiver over a local stream socket. Each new connection gets a hello frame
 * with the identifiers and the report descriptor, and its incoming bytes are then cut into frames.
 * The first client to send Open becomes owner_: only that client's Write frames reach the
 * receiver, and only that client gets Input frames. When the owner closes or hangs up, every other
 * client is sent Freed.
 */
#include "virtualmouse/virtual_mouse_server.h"

#include "hid/virtual_device_protocol.h"
#include "platform/local_stream.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace halcyrix {

VirtualMouseServer::VirtualMouseServer(VirtualReceiver& receiver, std::uint16_t vendorId, std::uint16_t productId,
                                       QObject* parent)
    : QObject(parent), receiver_(receiver), vendorId_(vendorId), productId_(productId)
{
    connect(&listener_, &LocalListener::Accepted, this, &VirtualMouseServer::NewConnection);
    connect(&receiver_, &VirtualReceiver::InputReportReady, this, &VirtualMouseServer::ForwardInputReport);
}

VirtualMouseServer::~VirtualMouseServer() { Close(); }

bool VirtualMouseServer::Listen(const QString& socketPath, QString& error)
{
    // The socket file is the device's presence; a leftover one from a
    // crashed run would block the name. Anything else there stays.
    const std::string path = socketPath.toStdString();
    struct stat st {};
    // lstat looks at the path itself, so only a socket file there is removed; a regular file or a
    // symlink stays where it is.
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(path.c_str());
    if (const int failure = listener_.Listen(path); failure != 0) {
        // The listener returns an errno value, which strerror turns into text here.
        error = QStringLiteral("cannot listen on %1: %2").arg(socketPath, QString::fromLocal8Bit(std::strerror(failure)));
        return false;
    }
    return true;
}

void VirtualMouseServer::Close()
{
    for (const Client& c : clients_) {
        // Disconnecting first means ClientGone cannot run and erase from clients_ while this loop
        // walks it.
        c.socket->disconnect(this);
        c.socket->Abort();
        c.socket->deleteLater();
    }
    clients_.clear();
    if (owner_ != nullptr) {
        owner_ = nullptr;
        emit HeldChanged(false);
    }
    // Removes the socket file too, if it is still ours.
    listener_.Close();
}

void VirtualMouseServer::NewConnection(int fd)
{
    auto* socket = new LocalStream(this);
    socket->Adopt(UniqueFd(fd));
    // A client starts with an empty frame buffer and does not hold the receiver until it sends
    // Open.
    clients_.push_back({socket, {}});
    connect(socket, &LocalStream::ReadyRead, this, [this, socket] { ReadFrames(socket); });
    connect(socket, &LocalStream::Disconnected, this, [this, socket] { ClientGone(socket); });
    socket->Write(EncodeHello(vendorId_, productId_, ReceiverReportDescriptor()));
}

void VirtualMouseServer::ReadFrames(LocalStream* socket)
{
    const auto it = std::find_if(clients_.begin(), clients_.end(), [&](const Client& c) { return c.socket == socket; });
    if (it == clients_.end())
        return;
    it->buffer.append(socket->ReadAll());
    bool broken = false;
    // TakeFrame takes one whole frame at a time and leaves a partial frame for the next read. When
    // it sets broken, the frames before the bad bytes are still handled, and the connection is
    // aborted afterwards.
    while (auto frame = TakeFrame(it->buffer, broken)) {
        switch (frame->type) {
        case FrameType::Open: {
            // Open is granted when nobody holds the receiver or the sender already does. A
            // repeated Open from the owner is answered Accepted without another HeldChanged.
            const bool free = owner_ == nullptr || owner_ == socket;
            socket->Write(EncodeFrame(free ? FrameType::Accepted : FrameType::Denied));
            if (free && owner_ == nullptr) {
                owner_ = socket;
                emit HeldChanged(true);
            } else if (!free) {
                emit OpenDenied();
            }
            break;
        }
        case FrameType::Close:
            if (owner_ == socket)
                LetGo();
            break;
        case FrameType::Write:
            // Writes from a client that does not hold the receiver are dropped without an answer.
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
        socket->Abort();
}

void VirtualMouseServer::ClientGone(LocalStream* socket)
{
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [&](const Client& c) { return c.socket == socket; }),
                   clients_.end());
    if (owner_ == socket)
        LetGo();
    // Deleted later because this runs from the socket's own Disconnected signal.
    socket->deleteLater();
}

void VirtualMouseServer::LetGo()
{
    // A program that was denied learns that it may open the device now, as
    // it would see a device node closed.
    for (const Client& c : clients_) {
        // The owner is skipped. owner_ is cleared only after this loop, so the loop can still tell
        // the owner apart.
        if (c.socket != owner_)
            c.socket->Write(EncodeFrame(FrameType::Freed));
    }
    owner_ = nullptr;
    emit HeldChanged(false);
}

void VirtualMouseServer::ForwardInputReport(const QByteArray& data)
{
    if (owner_ == nullptr)
        return;
    QByteArray report;
    // The receiver emits only the data bytes; the shared report ID goes in front here, as on the
    // wire.
    report.append(static_cast<char>(kCommandReportId));
    report.append(data);
    owner_->Write(EncodeFrame(FrameType::Input, report));
}

} // namespace halcyrix
