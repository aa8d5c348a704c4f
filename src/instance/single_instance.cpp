// The running copy's side: the lock, the socket, and the requests it takes.

#include "instance/single_instance.h"

#include "instance/status_publisher.h"
#include "platform/file_locks.h"
#include "platform/private_folder.h"

#include <QDir>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace halcyrix {

namespace {

// How long an accepted connection may take to send its request.
constexpr int kConnectTimeoutMs = 1000;
// The name of the timer that ends a connection still open after its time.
QString DeadlineName() { return QStringLiteral("deadline"); }

} // namespace

StartMode StartModeOf(const QStringList& arguments)
{
    if (arguments.size() != 2)
        return StartMode::Normal;
    if (arguments[1] == QLatin1String("Destroy"))
        return StartMode::Destroy;
    if (arguments[1] == QLatin1String("Hide"))
        return StartMode::Hide;
    return StartMode::Normal;
}

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder))
{
    connect(&listener_, &LocalListener::Accepted, this, &SingleInstance::Accept);
}

SingleInstance::~SingleInstance() = default;

std::string SingleInstance::LockPath() const { return QDir(folder_).filePath("instance.lock").toStdString(); }

std::string SingleInstance::SocketPath() const { return QDir(folder_).filePath("instance.sock").toStdString(); }

InstanceClaim SingleInstance::Claim()
{
    problem_.clear();
    // Only this user may place the socket the running copy is reached by.
    if (std::string problem = CheckPrivateFolder(folder_.toStdString(), true); !problem.empty()) {
        problem_ = std::move(problem);
        return InstanceClaim::Unusable;
    }
    LockAttempt lock = TryLockFile(LockPath());
    if (lock.State == LockAttempt::Result::HeldByAnother)
        return InstanceClaim::Running;
    if (lock.State == LockAttempt::Result::Failed) {
        problem_ = lock.Problem;
        return InstanceClaim::Unusable;
    }
    // With the lock ours, a socket still there was left by a copy that ended.
    const std::string socket = SocketPath();
    struct stat st {};
    if (::lstat(socket.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            problem_ = socket + (S_ISDIR(st.st_mode) ? " is a folder" : " is not a socket") + "; remove it";
            return InstanceClaim::Unusable;
        }
        ::unlink(socket.c_str());
    }
    if (const int error = listener_.Listen(socket); error != 0) {
        problem_ = "cannot listen on " + socket + ": " + std::strerror(error);
        return InstanceClaim::Unusable;
    }
    lock_ = std::move(lock.Fd);
    return InstanceClaim::Claimed;
}

bool SingleInstance::CopyRunning() const { return LockHolder(LockPath()).has_value(); }

int SingleInstance::PendingConnections() const
{
    return static_cast<int>(
        std::count_if(pending_.begin(), pending_.end(), [](const QPointer<LocalStream>& s) { return s && s->Connected(); }));
}

void SingleInstance::Accept(int fd)
{
    auto* socket = new LocalStream(this);
    socket->Adopt(UniqueFd(fd));
    // A peer that sends more than the longest request fills no more memory.
    socket->SetReadLimit(kMaxInstanceRequestSize + 1);
    connect(socket, &LocalStream::Disconnected, socket, &QObject::deleteLater);
    connect(socket, &LocalStream::ReadyRead, this, [this, socket] { Read(socket); });
    // A peer that says nothing is dropped after a while, and at once when
    // too many wait: the oldest goes first.
    auto* deadline = new QTimer(socket);
    deadline->setObjectName(DeadlineName());
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, &LocalStream::Abort);
    deadline->start(kConnectTimeoutMs);
    // A sender writes its request as it connects: one that is already here
    // is taken before a crowd of idle peers can push it out.
    socket->WaitForReadable(0);
    if (InstanceRequestComplete(socket->Peek(kMaxInstanceRequestSize + 1))) {
        Read(socket);
        return;
    }
    std::erase_if(pending_, [](const QPointer<LocalStream>& s) { return !s || !s->Connected(); });
    pending_.emplace_back(socket);
    while (pending_.size() > static_cast<std::size_t>(kMaxPendingInstanceConnections)) {
        if (LocalStream* oldest = pending_.front()) {
            // Told, so that a sender of ours tries again rather than take
            // the silence for a copy that does not know its request.
            oldest->Write(InstanceWord(kInstanceCrowdedWord));
            oldest->Abort();
        }
        pending_.pop_front();
    }
}

void SingleInstance::Read(LocalStream* socket)
{
    const QByteArray received = socket->Peek(kMaxInstanceRequestSize + 1);
    if (!InstanceRequestComplete(received))
        return;
    socket->disconnect(this);  // whatever follows is not read
    const bool ours = PeerIsOurs(socket->Descriptor());
    const auto request = ours ? ParseInstanceRequest(received) : std::nullopt;
    if (!request) {
        socket->Abort();
        return;
    }
    // The echo tells the sender that the request was taken; a few bytes
    // on a fresh connection leave at once.
    if (request->Message == kInstanceStatusMessage) {
        if (!statuses_) {
            socket->Abort();
            return;
        }
        // No longer idle: only its own end or the publisher ends it.
        std::erase(pending_, QPointer<LocalStream>(socket));
        delete socket->findChild<QTimer*>(DeadlineName(), Qt::FindDirectChildrenOnly);
        socket->Write(received.left(4));
        statuses_->Serve(socket, request->Follow);
        return;
    }
    if (request->Message == kInstanceUseMessage) {
        // A sender that has closed its end has given up waiting (it timed
        // out while this copy was stopped, or was interrupted): applying
        // its profile now would surprise whoever asked.
        if (socket->PeerGone()) {
            socket->Abort();
            return;
        }
        socket->Write(received.left(4));
        emit UseRequested(request->Profile, AwaitAnswer(socket));
        return;
    }
    socket->Write(received.left(4));
    socket->Abort();
    if (request->Message == kInstanceExitMessage)
        emit ExitRequested();
    else
        emit ShowRequested(request->ActivationToken);
}

quint64 SingleInstance::AwaitAnswer(LocalStream* socket)
{
    // No longer idle: neither the oldest-first rule nor the idle deadline
    // ends it, only the sender's own wait for the outcome.
    std::erase(pending_, QPointer<LocalStream>(socket));
    if (auto* deadline = socket->findChild<QTimer*>(DeadlineName(), Qt::FindDirectChildrenOnly))
        deadline->start(kUseAnswerTimeoutMs);
    const quint64 request = nextRequest_++;
    answering_.emplace(request, socket);
    connect(socket, &QObject::destroyed, this, [this, request] { answering_.erase(request); });
    return request;
}

void SingleInstance::AnswerUse(quint64 request, const UseAnswer& answer)
{
    const auto it = answering_.find(request);
    if (it == answering_.end())
        return;
    const QPointer<LocalStream> socket = it->second;
    answering_.erase(it);
    if (!socket)
        return;
    socket->Write(EncodeUseAnswer(answer));
    socket->Abort();
}

std::string SingleInstance::Holder() const
{
    const auto pid = LockHolder(LockPath());
    return pid ? DescribeProcess(*pid) : std::string("an unknown process");
}

} // namespace halcyrix
