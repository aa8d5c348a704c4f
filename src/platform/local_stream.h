#pragma once

#include "platform/unique_fd.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <memory>
#include <string>

namespace halcyrix {

// One connected local (Unix) stream socket, driven by the event loop: what
// the peer sends is kept until taken, up to a limit, and what is written
// goes out at once, or as soon as the peer takes it. Made for the short
// messages the program exchanges with its own copies and with virtual
// devices, without a general network library.
class LocalStream : public QObject {
    Q_OBJECT

public:
    // Received bytes kept until read, unless SetReadLimit says otherwise.
    static constexpr qsizetype kDefaultReadLimit = 1024 * 1024;
    // A peer that leaves more than this unread is taken to be gone.
    static constexpr qsizetype kMaxUnsent = 1024 * 1024;

    explicit LocalStream(QObject* parent = nullptr);
    ~LocalStream() override;

    // Connects to the socket at `path`: 0, or the errno that explains the
    // failure (ENOENT, ECONNREFUSED, EAGAIN when the listener has a full
    // queue...). Never waits: a local connection is made or refused at once.
    int ConnectTo(const std::string& path);
    // Takes over an accepted connection.
    void Adopt(UniqueFd fd);

    bool Connected() const { return static_cast<bool>(fd_); }
    // Whether the peer has closed its end; what it sent before may still be
    // waiting to be read.
    bool PeerGone() const { return peerGone_; }
    // The socket's descriptor, -1 when not connected; for the peer's credentials.
    int Descriptor() const { return fd_ ? fd_.get() : -1; }

    // Reading stops while this many bytes wait to be taken.
    void SetReadLimit(qsizetype bytes);
    qsizetype Available() const { return in_.size(); }
    QByteArray Peek(qsizetype max) const { return in_.left(max); }
    QByteArray Read(qsizetype max);
    QByteArray ReadAll() { return Read(in_.size()); }

    // Sends `bytes`, keeping what the peer does not take yet; false when not
    // connected. A peer found gone here is reported from the event loop.
    bool Write(const QByteArray& bytes);
    // Bytes written that the peer has not taken yet.
    qsizetype Unsent() const { return out_.size(); }
    // Waits up to `ms` until more bytes are kept (without ReadyRead) or the
    // peer has gone; true when more bytes came.
    bool WaitForReadable(int ms);
    // Waits up to `ms` until everything written has gone out.
    bool WaitForWritten(int ms);
    // Closes the connection at once, dropping what was not sent yet;
    // Disconnected follows when it was connected.
    void Abort();

signals:
    // More bytes are kept. Not sent again while a receiver handles it.
    void ReadyRead();
    // The connection has ended: the peer closed it, it broke, or Abort.
    void Disconnected();

private:
    // Takes what the peer has sent, up to the limit; false when it has gone.
    bool ReceivePending();
    void OnReadable();
    void SendPending();
    // The peer is gone; Disconnected follows from the event loop.
    void LoseLater();
    void Close();
    void UpdateNotifiers();

    UniqueFd fd_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QByteArray in_;
    QByteArray out_;
    qsizetype readLimit_ = kDefaultReadLimit;
    bool peerGone_ = false;
    bool inReadyRead_ = false;
};

} // namespace halcyrix
