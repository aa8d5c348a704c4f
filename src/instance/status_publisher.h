#pragma once

#include "instance/mouse_status.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace halcyrix {

class LocalStream;

// The running copy's answers to status requests: the present status once,
// or to a follower first and then at each change. Nothing is sent while
// nothing changes, and a follower that stops reading is let go once a few
// records wait for it, so that it never holds the program up.
class StatusPublisher : public QObject {
    Q_OBJECT

public:
    // Records that may wait for one follower before it is let go.
    static constexpr int kMaxQueuedRecords = 16;

    explicit StatusPublisher(QObject* parent = nullptr);

    const MouseStatus& Current() const { return current_; }
    // Sends `status` to every follower when it differs from the last.
    void Publish(const MouseStatus& status);
    // Answers `socket`, whose request has been echoed: the status, then,
    // when `follow`, each change until either end closes.
    void Serve(LocalStream* socket, bool follow);

    int Followers() const;

private:
    void Send(LocalStream& socket, const QByteArray& record);

    MouseStatus current_;
    std::vector<QPointer<LocalStream>> followers_;
};

} // namespace halcyrix
