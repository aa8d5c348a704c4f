#pragma once

#include "instance/use_answer.h"
#include "platform/local_stream.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

namespace halcyrix {

class SingleInstance;

// halcyrix-mousectl's side of a use request: connects to the running copy,
// sends the request, waits for its echo and then for the answer. All of it
// runs on the event loop, so that the command can be interrupted at any
// moment. A copy too crowded to read the request (it says so) is asked
// again until the echo's time is up.
class UseRequest : public QObject {
    Q_OBJECT

public:
    static constexpr int kConnectTimeoutMs = 1000;
    static constexpr int kRetryMs = 50;
    // A running copy answers once its event loop gets to the request; one
    // that is still building its window takes a moment.
    static constexpr int kEchoTimeoutMs = 3000;

    enum class Stage {
        Connecting,  // nothing has reached the running copy yet
        Sent,        // the request is on its way, not taken yet
        Taken,       // echoed: the running copy applies the profile
        Ended,       // answered, or failed with Problem()
    };

    // `instance`: where the running copy is; it must outlive the request.
    UseRequest(const SingleInstance& instance, int profile, QObject* parent = nullptr);

    // `done` gets the answer, or nullopt with Problem(): the running copy
    // could not be reached, did not take the request or did not tell the outcome.
    void Start(std::function<void(std::optional<UseAnswer>)> done);

    Stage CurrentStage() const { return stage_; }
    const std::string& Problem() const { return problem_; }

signals:
    // The request has been written to the running copy (the first time).
    void Sent();

private:
    void TryConnect();
    void Received();
    void Lost();
    void Fail(std::string problem);
    void Finish(std::optional<UseAnswer> answer);
    std::string Request() const;
    std::string NotAnswering(const char* why) const;

    const SingleInstance& instance_;
    int profile_;
    std::function<void(std::optional<UseAnswer>)> done_;
    LocalStream socket_;
    QTimer retry_;
    QTimer deadline_;
    Stage stage_ = Stage::Connecting;
    bool crowded_ = false;  // the copy let a connection go for the crowd
    QElapsedTimer connectClock_;
    std::string problem_;
};

} // namespace halcyrix
