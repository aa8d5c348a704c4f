/*
 * Drives one non-blocking local socket with two Qt notifiers: the read notifier fills in_ through
 * ReceivePending up to readLimit_, the caller drains it with Read, and the write notifier flushes
 * out_ through SendPending. UpdateNotifiers runs after each change to in_, out_ or peerGone_. A
 * lost peer sets peerGone_. Disconnected then comes at once from the event-loop handlers, or
 * through LoseLater from a queued call when the loss is found inside Write or WaitForReadable.
 */
#include "platform/local_stream.h"

#include "platform/local_socket.h"

#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

namespace halcyrix {

namespace {

constexpr qsizetype kChunk = 64 * 1024;

// A notifier may be the sender of the signal being handled: it goes from
// the event loop, not at once.
void Retire(std::unique_ptr<QSocketNotifier>& notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    // The unique_ptr lets go before deleteLater, so only the event loop deletes the notifier.
    // Disabling it first stops it from firing again in the meantime.
    notifier.release()->deleteLater();
}

// Waits for `events` on `fd` until `deadline`; true when they came.
bool PollFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // Each round waits only for what is left of the deadline, clamped at 0, so a retry after
        // EINTR does not start the full wait again.
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
        if (ready >= 0)
            return ready > 0;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

LocalStream::LocalStream(QObject* parent) : QObject(parent) {}

LocalStream::~LocalStream() = default;

int LocalStream::ConnectTo(const std::string& path)
{
    Abort();
    UniqueFd fd;
    if (const int error = OpenLocalSocket(path, ::connect, fd); error != 0)
        return error;
    Adopt(std::move(fd));
    return 0;
}

void LocalStream::Adopt(UniqueFd fd)
{
    Abort();
    if (!fd)
        return;
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
    fd_ = std::move(fd);
    peerGone_ = false;
    in_.clear();
    out_.clear();
    readNotifier_ = std::make_unique<QSocketNotifier>(fd_.get(), QSocketNotifier::Read);
    writeNotifier_ = std::make_unique<QSocketNotifier>(fd_.get(), QSocketNotifier::Write);
    // A socket is writable almost all the time, so this notifier stays off until out_ holds bytes.
    writeNotifier_->setEnabled(false);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &LocalStream::OnReadable);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &LocalStream::SendPending);
}

void LocalStream::SetReadLimit(qsizetype bytes)
{
    // A limit of 0 or less would keep reading disabled for good, so it is raised to 1.
    readLimit_ = std::max<qsizetype>(bytes, 1);
    UpdateNotifiers();
}

QByteArray LocalStream::Read(qsizetype max)
{
    const QByteArray taken = in_.left(max);
    in_.remove(0, taken.size());
    UpdateNotifiers();
    return taken;
}

bool LocalStream::ReceivePending()
{
    bool got = false;
    char chunk[kChunk];
    while (fd_ && !peerGone_ && in_.size() < readLimit_) {
        // Asks only for what still fits. With a limit of 100000 and 90000 bytes kept, at most
        // 10000 are read, so in_ never grows past readLimit_.
        const auto wanted = static_cast<std::size_t>(std::min(kChunk, readLimit_ - in_.size()));
        const ssize_t n = ::recv(fd_.get(), chunk, wanted, MSG_DONTWAIT);
        if (n > 0) {
            in_.append(chunk, n);
            got = true;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            peerGone_ = true;  // closed by the peer, or broken
        } else if (errno != EINTR) {
            break;
        }
    }
    return got;
}

void LocalStream::OnReadable()
{
    const bool got = ReceivePending();
    // A ReadyRead receiver may delete this stream; the guard tells whether members may still be
    // touched afterwards.
    const QPointer<LocalStream> alive(this);
    if (got && !inReadyRead_) {
        inReadyRead_ = true;
        emit ReadyRead();
        if (!alive)
            return;
        inReadyRead_ = false;
    }
    // Checked after ReadyRead, so the last bytes the peer sent are delivered before Disconnected.
    if (peerGone_ && fd_) {
        Close();
        emit Disconnected();
        return;
    }
    UpdateNotifiers();
}

bool LocalStream::Write(const QByteArray& bytes)
{
    // A peer that has stopped sending may still read.
    if (!fd_)
        return false;
    // Example: with 1000000 bytes unsent, writing 100000 more goes past the 1 MiB cap, and nothing
    // is appended.
    if (out_.size() + bytes.size() > kMaxUnsent) {
        LoseLater();  // the peer takes nothing: it is as good as gone
        return false;
    }
    out_.append(bytes);
    SendPending();
    return true;
}

void LocalStream::SendPending()
{
    while (fd_ && !out_.isEmpty()) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the failure comes back through
        // errno instead.
        const ssize_t n = ::send(fd_.get(), out_.constData(), static_cast<std::size_t>(out_.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            out_.remove(0, n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else if (n < 0 && errno != EINTR) {
            out_.clear();
            LoseLater();
            return;
        }
    }
    UpdateNotifiers();
}

bool LocalStream::WaitForReadable(int ms)
{
    const QDeadlineTimer deadline(std::max(ms, 0));
    if (!fd_ || peerGone_ || !PollFor(fd_.get(), POLLIN, deadline))
        return false;
    const bool got = ReceivePending();
    UpdateNotifiers();
    if (peerGone_ && got) {
        LoseLater();  // the bytes first
    } else if (peerGone_) {
        Close();
        emit Disconnected();
    }
    return got;
}

bool LocalStream::WaitForWritten(int ms)
{
    const QDeadlineTimer deadline(std::max(ms, 0));
    while (fd_ && !out_.isEmpty() && PollFor(fd_.get(), POLLOUT, deadline))
        SendPending();
    return out_.isEmpty();
}

void LocalStream::LoseLater()
{
    // Reported from the event loop: the writer may be in the middle of
    // handling this very connection.
    peerGone_ = true;
    UpdateNotifiers();
    QMetaObject::invokeMethod(
        this,
        [this] {
            // fd_ is checked because Abort or another path may already have closed the connection
            // and reported it.
            if (fd_) {
                Close();
                emit Disconnected();
            }
        },
        Qt::QueuedConnection);
}

void LocalStream::Abort()
{
    const bool wasConnected = static_cast<bool>(fd_);
    out_.clear();
    Close();
    if (wasConnected)
        emit Disconnected();
}

void LocalStream::Close()
{
    // The notifiers go before the descriptor closes, so none is left watching a number the system
    // may hand out again.
    Retire(readNotifier_);
    Retire(writeNotifier_);
    fd_.reset();
}

void LocalStream::UpdateNotifiers()
{
    if (readNotifier_)
        readNotifier_->setEnabled(!peerGone_ && in_.size() < readLimit_);
    if (writeNotifier_)
        writeNotifier_->setEnabled(!out_.isEmpty());
}

} // namespace halcyrix
