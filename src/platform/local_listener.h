#pragma once

#include "platform/unique_fd.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>
#include <string>
#include <sys/types.h>

namespace halcyrix {

// A listening local (Unix) stream socket that never gives up listening:
// when the process runs out of file descriptors it refuses the waiting
// connection (or, if even that fails, pauses a moment) and goes on, where
// a server that treats a failed accept as fatal would close its socket for
// good. Accepted connections are handed out as descriptors.
class LocalListener : public QObject {
    Q_OBJECT

public:
    explicit LocalListener(QObject* parent = nullptr);
    ~LocalListener() override;

    // Binds `path` (nothing may be there), makes it 0600 and listens with a
    // small backlog. 0 or the errno that explains the failure.
    int Listen(const std::string& path);
    // Stops listening and removes the socket file, if it is still the one
    // this listener made.
    void Close();
    bool Listening() const { return static_cast<bool>(socket_); }

    // Connections refused so far because no descriptor was left.
    int Refused() const { return refused_; }

signals:
    // A new connection; the receiver owns `fd`.
    void Accepted(int fd);

private:
    void AcceptPending();

    UniqueFd socket_;
    UniqueFd reserve_;  // given up for a moment to refuse a connection when descriptors run out
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer pause_;
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int refused_ = 0;
};

} // namespace halcyrix
