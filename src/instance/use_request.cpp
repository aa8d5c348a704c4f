/*
 * Runs one use request on the event loop through the stages of UseRequest::Stage. TryConnect
 * retries passing errors, writes the request and emits Sent the first time. Received takes the
 * echo and then the answer's three bytes. Lost accepts a one-byte answer from a copy that closes
 * after it. Finish delivers the answer or nullopt once, and Fail sets Problem() before it.
 */
#include "instance/use_request.h"

#include "instance/single_instance.h"
#include "platform/private_folder.h"

#include <cerrno>
#include <cstring>

namespace halcyrix {

UseRequest::UseRequest(const SingleInstance& instance, int profile, QObject* parent)
    : QObject(parent), instance_(instance), profile_(profile)
{
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    deadline_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &UseRequest::TryConnect);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // The stage tells which wait ran out: the answer after the echo, or the echo itself.
        if (stage_ == Stage::Taken) {
            Fail("the running copy, " + instance_.Holder() + ", took " + Request() + " but did not say within "
                 + std::to_string(kUseAnswerTimeoutMs / 1000) + " s whether the mouse took it");
        } else {
            Fail(NotAnswering(crowded_ ? "too many connections wait for it" : nullptr));
        }
    });
    connect(&socket_, &LocalStream::ReadyRead, this, &UseRequest::Received);
    connect(&socket_, &LocalStream::Disconnected, this, &UseRequest::Lost);
}

// profile_ counts from 0 and the text from 1: profile 0 reads "profile 1".
std::string UseRequest::Request() const { return "the request to apply profile " + std::to_string(profile_ + 1); }

// A null `why` leaves the parenthesis out.
std::string UseRequest::NotAnswering(const char* why) const
{
    return "the running copy, " + instance_.Holder() + ", is not answering: it did not take " + Request() + " within "
        + std::to_string(kEchoTimeoutMs / 1000) + " s" + (why != nullptr ? std::string(" (") + why + ")" : "");
}

void UseRequest::Start(std::function<void(std::optional<UseAnswer>)> done)
{
    done_ = std::move(done);
    connectClock_.start();
    TryConnect();
}

void UseRequest::TryConnect()
{
    if (stage_ == Stage::Ended)
        return;
    const int error = socket_.ConnectTo(instance_.SocketPath());
    if (error != 0) {
        // A copy that has just taken the lock listens a moment later, and
        // one busy starting, or crowded, may have a full queue. Once the
        // request has gone out, the echo's deadline ends the retries.
        const bool passing = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
        // Unlike the status request, this does not look at the lock first: every passing error is
        // retried for the whole connect time.
        if (passing && (stage_ == Stage::Sent || connectClock_.elapsed() < kConnectTimeoutMs)) {
            retry_.start();
            return;
        }
        return Fail("the running copy, " + instance_.Holder() + ", is not answering: nothing takes connections on "
                    + instance_.SocketPath() + " (" + std::strerror(error) + ")");
    }
    // Only a copy run by this user is told anything.
    if (!PeerIsOurs(socket_.Descriptor()))
        return Fail(instance_.SocketPath() + " is served by a process of another user");
    // One write, so that the running copy gets the request whole.
    socket_.Write(EncodeInstanceRequest({kInstanceUseMessage, {}, profile_}));
    // A resend after crowding keeps the stage, so Sent is emitted and the echo deadline started
    // only once.
    if (stage_ == Stage::Connecting) {
        stage_ = Stage::Sent;
        deadline_.start(kEchoTimeoutMs);
        emit Sent();
    }
}

void UseRequest::Received()
{
    if (stage_ == Stage::Sent) {
        if (socket_.Available() < 4)
            return;
        const QByteArray word = socket_.Read(4);
        // crowded_ only changes the timeout message.
        if (word == InstanceWord(kInstanceCrowdedWord)) {
            crowded_ = true;
            retry_.start();  // first: the close below is no refusal
            socket_.Abort();
            return;
        }
        if (word != InstanceWord(kInstanceUseMessage))
            return Fail("the running copy, " + instance_.Holder() + ", gave an answer to " + Request()
                        + " that this command does not know");
        stage_ = Stage::Taken;
        // The longer deadline covers the write and the wait for the mouse's confirmation.
        deadline_.start(kUseAnswerTimeoutMs);
    }
    // Reached straight after the echo too, so an echo and an answer that arrive in one read are
    // both handled. Bytes that do not parse end with nullopt.
    if (stage_ == Stage::Taken && socket_.Available() >= kUseAnswerSize)
        Finish(ParseUseAnswer(socket_.Read(kUseAnswerSize)));
}

void UseRequest::Lost()
{
    // A close from crowding has started a retry, which is not a refusal.
    if (stage_ == Stage::Sent && !retry_.isActive()) {
        Fail("the running copy, " + instance_.Holder() + ", did not take " + Request()
             + ": it closed the connection without a word (a copy started before this command was installed does "
               "not know the request; restart it)");
    } else if (stage_ == Stage::Taken) {
        // A copy that sends the outcome alone closes after its one byte.
        if (socket_.Available() > 0)
            return Finish(ParseUseAnswer(socket_.ReadAll()));
        Fail("the running copy, " + instance_.Holder() + ", took " + Request()
             + " but ended the connection without saying whether the mouse took it");
    }
}

void UseRequest::Finish(std::optional<UseAnswer> answer)
{
    if (stage_ == Stage::Ended)
        return;
    // An empty problem means the answer came but did not parse, rather than a Fail.
    if (!answer && problem_.empty())
        problem_ = "the running copy, " + instance_.Holder() + ", gave an answer to " + Request()
            + " that this command does not know";
    // The stage is set before the abort, so a close signal the abort brings finds the request
    // ended.
    stage_ = Stage::Ended;
    retry_.stop();
    deadline_.stop();
    socket_.Abort();
    // done_ is emptied first, so it runs at most once.
    if (auto done = std::exchange(done_, {}))
        done(answer);
}

void UseRequest::Fail(std::string problem)
{
    // Keeps a later failure from replacing the problem of a request already ended.
    if (stage_ == Stage::Ended)
        return;
    problem_ = std::move(problem);
    Finish(std::nullopt);
}

} // namespace halcyrix
