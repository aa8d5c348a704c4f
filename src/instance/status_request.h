#pragma once

#include "instance/mouse_status.h"
#include "platform/local_stream.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

namespace halcyrix {

class SingleInstance;

// halcyrix-mousectl's side of a status request: connects to the running
// copy, sends the request, waits for its echo and then reads its records,
// one, or when following each change until the copy ends. All of it runs
// on the event loop.
class StatusRequest : public QObject {
    Q_OBJECT

public:
    static constexpr int kConnectTimeoutMs = 1000;
    static constexpr int kRetryMs = 50;
    // A copy that is still building its window takes a moment to answer.
    static constexpr int kEchoTimeoutMs = 5000;
    // From the echo, or from a record's first byte, to the whole record.
    static constexpr int kRecordTimeoutMs = 3000;

    enum class End {
        Answered,    // the one status came (once)
        Closed,      // the copy ended the connection (it ended, or let a slow follower go)
        NotRunning,  // no copy holds the lock (any more)
        Unknown,     // the copy closed without an echo: it does not know the request
        Failed,      // no answer in time, or one this command cannot read: Problem()
    };

    // `instance`: where the running copy is; it must outlive the request.
    StatusRequest(const SingleInstance& instance, bool follow, QObject* parent = nullptr);

    // `status` gets each record read whole; `ended` how the request ended,
    // after which nothing more comes.
    void Start(std::function<void(const MouseStatus&)> status, std::function<void(End)> ended);

    const std::string& Problem() const { return problem_; }

private:
    enum class Stage { Connecting, Sent, Taken, Ended };

    void TryConnect();
    void Received();
    void Lost();
    void Finish(End end, std::string problem = {});
    std::string Copy() const;

    const SingleInstance& instance_;
    bool follow_;
    std::function<void(const MouseStatus&)> status_;
    std::function<void(End)> ended_;
    LocalStream socket_;
    QTimer retry_;
    QTimer deadline_;
    Stage stage_ = Stage::Connecting;
    bool crowded_ = false;
    QElapsedTimer connectClock_;
    std::string problem_;
};

} // namespace halcyrix
