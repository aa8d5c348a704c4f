/*
 * Runs one status request on the event loop, stage by stage. TryConnect connects, retrying passing
 * errors every kRetryMs, then writes the request and starts the echo deadline. Received takes the
 * four-byte echo and then each whole record, handing it to the status callback. Lost reads a close
 * by the stage it comes in. Finish is the one way out.
 */
#include "instance/status_request.h"

#include "instance/single_instance.h"
#include "platform/private_folder.h"

#include <cerrno>
#include <cstring>

namespace halcyrix {

StatusRequest::StatusRequest(const SingleInstance& instance, bool follow, QObject* parent)
    : QObject(parent), instance_(instance), follow_(follow)
{
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    // deadline_ gets its interval at each start: kEchoTimeoutMs after the first send,
    // kRecordTimeoutMs after the echo or a record's first bytes.
    deadline_.setSingleShot(true);
    // A few records at most wait at once; more is no copy of this program.
    socket_.SetReadLimit(4 * (kStatusRecordLengthSize + kMaxStatusRecordSize));
    connect(&retry_, &QTimer::timeout, this, &StatusRequest::TryConnect);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // The stage tells which wait ran out: Taken means the echo came but no whole record after
        // it.
        if (stage_ == Stage::Taken)
            return Finish(End::Failed, Copy() + " took the status request but did not send the status within "
                                           + std::to_string(kRecordTimeoutMs / 1000) + " s");
        Finish(End::Failed, Copy() + " is not answering: it did not take the status request within "
                               + std::to_string(kEchoTimeoutMs / 1000) + " s"
                               + (crowded_ ? " (too many connections wait for it)" : ""));
    });
    connect(&socket_, &LocalStream::ReadyRead, this, &StatusRequest::Received);
    connect(&socket_, &LocalStream::Disconnected, this, &StatusRequest::Lost);
}

// The trailing comma lets callers go on mid-sentence: "the running copy, process 1234
// (halcyrix-mouse), is not answering".
std::string StatusRequest::Copy() const { return "the running copy, " + instance_.Holder() + ","; }

void StatusRequest::Start(std::function<void(const MouseStatus&)> status, std::function<void(End)> ended)
{
    status_ = std::move(status);
    ended_ = std::move(ended);
    connectClock_.start();
    TryConnect();
}

void StatusRequest::TryConnect()
{
    if (stage_ == Stage::Ended)
        return;
    const int error = socket_.ConnectTo(instance_.SocketPath());
    if (error != 0) {
        // A copy that has just taken the lock listens a moment later.
        const bool passing = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
        // Looked at before any retry, so that a copy that has gone ends the request at once
        // instead of after the connect time.
        if (!instance_.CopyRunning())
            return Finish(End::NotRunning);
        // Before the first send the connect clock bounds retries: a refused connect at 300 ms
        // retries at 350 ms, and one at 1000 ms fails. After a crowded close the stage is Sent,
        // and only the echo deadline ends them.
        if (passing && (stage_ == Stage::Sent || connectClock_.elapsed() < kConnectTimeoutMs)) {
            retry_.start();
            return;
        }
        return Finish(End::Failed, Copy() + " is not answering: nothing takes connections on "
                                       + instance_.SocketPath() + " (" + std::strerror(error) + ")");
    }
    if (!PeerIsOurs(socket_.Descriptor()))
        return Finish(End::Failed, instance_.SocketPath() + " is served by a process of another user");
    socket_.Write(EncodeInstanceRequest({kInstanceStatusMessage, {}, -1, follow_}));
    // A resend after crowding leaves the deadline running from the first send, so crowding never
    // lengthens the wait.
    if (stage_ == Stage::Connecting) {
        stage_ = Stage::Sent;
        deadline_.start(kEchoTimeoutMs);
    }
}

void StatusRequest::Received()
{
    if (stage_ == Stage::Sent) {
        if (socket_.Available() < 4)
            return;
        const QByteArray word = socket_.Read(4);
        // crowded_ only adds its reason to the timeout message.
        if (word == InstanceWord(kInstanceCrowdedWord)) {
            crowded_ = true;
            retry_.start();  // first: the close below is no refusal
            socket_.Abort();
            return;
        }
        if (word != InstanceWord(kInstanceStatusMessage))
            return Finish(End::Failed, Copy() + " gave an answer to the status request that this command does not know");
        stage_ = Stage::Taken;
        deadline_.start(kRecordTimeoutMs);
    }
    // A follower may find several records in one read, so the loop goes on until no whole one is
    // left.
    while (stage_ == Stage::Taken && socket_.Available() > 0) {
        // The size is 0 while the record is incomplete and negative for bytes that cannot be a
        // record, which fail below.
        const int size = StatusRecordSize(socket_.Peek(kStatusRecordLengthSize + kMaxStatusRecordSize));
        if (size == 0) {
            // Part of a record: the rest follows at once or not at all.
            if (!deadline_.isActive())
                deadline_.start(kRecordTimeoutMs);
            return;
        }
        const auto status = size > 0 ? ParseStatusRecord(socket_.Read(size)) : std::nullopt;
        if (!status)
            return Finish(End::Failed, Copy() + " sent a status that this command cannot read");
        // Between records a follower waits without limit, until either end closes.
        deadline_.stop();
        status_(*status);
        if (!follow_)
            return Finish(End::Answered);
    }
}

void StatusRequest::Lost()
{
    if (retry_.isActive() || stage_ == Stage::Ended)
        return;
    if (stage_ == Stage::Sent) {
        // A close before the echo: with the lock free the copy has ended; with it still held the
        // copy refused the request.
        if (!instance_.CopyRunning())
            return Finish(End::NotRunning);
        return Finish(End::Unknown, Copy() + " does not know the status request: it closed the connection "
                                             "without a word (a copy started before this command was installed; "
                                             "restart it)");
    }
    // Whatever came before the close has been read.
    if (stage_ == Stage::Taken && socket_.Available() > 0)
        return Finish(End::Failed, Copy() + " ended the connection in the middle of a status");
    if (stage_ == Stage::Taken && !follow_)
        return Finish(End::Failed, Copy() + " took the status request but ended the connection without the status");
    Finish(End::Closed);
}

void StatusRequest::Finish(End end, std::string problem)
{
    if (stage_ == Stage::Ended)
        return;
    problem_ = std::move(problem);
    // The stage is set before the abort, so a close signal the abort brings finds the request
    // ended.
    stage_ = Stage::Ended;
    retry_.stop();
    deadline_.stop();
    socket_.Abort();
    // Emptied before the call, so a callback that reenters is not called twice.
    if (auto ended = std::exchange(ended_, {}))
        ended(end);
}

} // namespace halcyrix
