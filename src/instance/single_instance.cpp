#include "instance/single_instance.h"

#include "platform/file_locks.h"
#include "platform/private_folder.h"
#include "profiles/profile_record.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <QTimer>
#include <QThread>

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace halcyrix {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kConnectRetryMs = 50;
// A running copy answers once its event loop gets to the request; one that
// is still building its window takes a moment.
constexpr int kAnswerTimeoutMs = 3000;
constexpr int kExitWaitMs = 2000;
constexpr int kShowPauseMs = 200;
// The name of the timer that ends a connection still open after its time.
QString DeadlineName() { return QStringLiteral("deadline"); }

void AppendWord(QByteArray& bytes, std::uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(static_cast<char>((word >> shift) & 0xFF));
}

std::uint32_t WordAt(const QByteArray& bytes, int offset)
{
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = (word << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return word;
}

// The field's length, in the two bytes after the message.
int FieldLength(const QByteArray& bytes)
{
    return static_cast<std::uint8_t>(bytes[kInstanceMessageSize])
        | (static_cast<std::uint8_t>(bytes[kInstanceMessageSize + 1]) << 8);
}

std::string ExecutableOf(pid_t pid)
{
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    return ec ? std::string() : path.string();
}

// Waits until process `pid` has ended or `ms` have passed; true when it ended.
bool WaitForExit(pid_t pid, int ms)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    const bool ended = ::poll(&p, 1, ms) > 0;
    ::close(fd);
    return ended;
}

} // namespace

bool IsInstanceField(QByteArrayView field)
{
    if (field.isEmpty() || field.size() > kMaxInstanceFieldSize)
        return false;
    // Launchers put the program's name in their identifiers (GNOME Shell's
    // hold its spaces, and a translated name may be any script). The length
    // before the field frames it, so no byte of it can end a request early.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(field);
    return !decoder.hasError()
        && std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool InstanceRequestComplete(const QByteArray& received)
{
    constexpr int kFieldStart = kInstanceMessageSize + 2;
    // A sender writes its request at once, and a local socket hands it over
    // whole: 12 bytes and no more are a request without a field.
    if (received.size() == kInstanceMessageSize)
        return true;
    if (received.size() < kFieldStart)
        return false;
    const int length = FieldLength(received);
    return length > kMaxInstanceFieldSize || received.size() >= kFieldStart + length;
}

std::optional<InstanceRequest> ParseInstanceRequest(const QByteArray& bytes)
{
    if (bytes.size() < kInstanceMessageSize || bytes.size() > kMaxInstanceRequestSize
        || WordAt(bytes, 4) != kInstanceWordParam || WordAt(bytes, 8) != kInstanceLongParam)
        return std::nullopt;
    QByteArray field;
    if (bytes.size() > kInstanceMessageSize) {
        if (bytes.size() < kInstanceMessageSize + 2)
            return std::nullopt;  // not even the length is whole
        const int length = FieldLength(bytes);
        field = bytes.mid(kInstanceMessageSize + 2);
        if (field.size() != length || !IsInstanceField(field))
            return std::nullopt;
    }
    InstanceRequest request{WordAt(bytes, 0), {}, -1};
    switch (request.Message) {
    case kInstanceExitMessage:
        if (!field.isEmpty())
            return std::nullopt;
        break;
    case kInstanceShowMessage:
        request.ActivationToken = field;
        break;
    case kInstanceUseMessage:
        if (field.size() != 1 || field[0] < '1' || field[0] >= '1' + kProfileCount)
            return std::nullopt;
        request.Profile = field[0] - '1';
        break;
    default:
        return std::nullopt;
    }
    return request;
}

QByteArray EncodeInstanceRequest(const InstanceRequest& request)
{
    QByteArray bytes;
    for (const std::uint32_t word : {request.Message, kInstanceWordParam, kInstanceLongParam})
        AppendWord(bytes, word);
    QByteArray field;
    if (request.Message == kInstanceShowMessage && IsInstanceField(request.ActivationToken))
        field = request.ActivationToken;
    else if (request.Message == kInstanceUseMessage && request.Profile >= 0 && request.Profile < kProfileCount)
        field = QByteArray(1, static_cast<char>('1' + request.Profile));
    if (!field.isEmpty()) {
        bytes.append(static_cast<char>(field.size() & 0xFF));
        bytes.append(static_cast<char>(field.size() >> 8));
        bytes.append(field);
    }
    return bytes;
}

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

QString SingleInstance::DefaultFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("halcyrix-mouse"));
    // Without a runtime folder, a folder of this user's own in the shared
    // temporary folder; the check on claiming says so if someone else took it.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("halcyrix-mouse-%1").arg(::geteuid()));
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
            QByteArray crowded;
            AppendWord(crowded, kInstanceCrowdedWord);
            oldest->Write(crowded);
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

bool SingleInstance::Connect(LocalStream& socket)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int error = socket.ConnectTo(SocketPath());
        if (error == 0)
            break;
        // A copy that has just taken the lock listens a moment later, and
        // one busy starting may have a full queue.
        if ((error != ENOENT && error != ECONNREFUSED && error != EAGAIN) || clock.elapsed() >= kConnectTimeoutMs) {
            problem_ = "the running copy, " + Holder() + ", holds " + LockPath() + " but does not answer on "
                + SocketPath() + " (" + std::strerror(error) + ")";
            return false;
        }
        QThread::msleep(kConnectRetryMs);
    }
    // Only a copy run by this user is told anything.
    if (!PeerIsOurs(socket.Descriptor())) {
        problem_ = SocketPath() + " is served by a process of another user";
        return false;
    }
    return true;
}

bool SingleInstance::WaitForBytes(LocalStream& socket, int count, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (socket.Available() < count && clock.elapsed() < ms && socket.Connected())
        socket.WaitForReadable(static_cast<int>(std::max<qint64>(1, ms - clock.elapsed())));
    return socket.Available() >= count;
}

bool SingleInstance::RequestShow(const QByteArray& activationToken)
{
    problem_.clear();
    ShowAnswer answer = SendShow(activationToken);
    // A copy from before tokens could hold spaces or other scripts refuses
    // such a request whole, at once; asked again without the token, it
    // still shows its window.
    const bool oldForm = std::all_of(activationToken.begin(), activationToken.end(),
                                     [](char c) { return c >= '!' && c <= '~'; });
    if (answer == ShowAnswer::Refused && IsInstanceField(activationToken) && !oldForm)
        answer = SendShow({});
    if (answer == ShowAnswer::Unreachable)
        return false;
    if (answer != ShowAnswer::Taken) {
        problem_ = "the running copy, " + Holder() + ", did not take the request to show its window within "
            + std::to_string(kAnswerTimeoutMs / 1000) + " s";
        return false;
    }
    QThread::msleep(kShowPauseMs);
    return true;
}

SingleInstance::ShowAnswer SingleInstance::SendShow(const QByteArray& activationToken)
{
    LocalStream socket;
    if (!Connect(socket))
        return ShowAnswer::Unreachable;
    // One write, so that the running copy gets the request whole.
    const QByteArray message = EncodeInstanceRequest({kInstanceShowMessage, activationToken, -1});
    socket.Write(message);
    if (WaitForBytes(socket, 4, kAnswerTimeoutMs))
        return socket.Read(4) == message.left(4) ? ShowAnswer::Taken : ShowAnswer::Silent;
    return socket.Connected() ? ShowAnswer::Silent : ShowAnswer::Refused;
}

bool SingleInstance::RequestExit()
{
    problem_.clear();
    LocalStream socket;
    if (!Connect(socket)) {
        // A copy that is ending has closed its socket but not yet its lock.
        const auto holder = LockHolder(LockPath());
        if (!holder || WaitForExit(*holder, kExitWaitMs)) {
            problem_.clear();
            return true;
        }
        return false;
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(socket.Descriptor(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
        || peer.pid <= 0 || peer.pid == ::getpid()) {
        problem_ = "cannot tell which process answers on " + SocketPath();
        return false;
    }
    const pid_t pid = peer.pid;
    socket.Write(EncodeInstanceRequest({kInstanceExitMessage, {}, -1}));
    socket.WaitForWritten(kConnectTimeoutMs);
    if (WaitForExit(pid, kExitWaitMs))
        return true;
    // Still there: end it, but only if it is this program, run by this user
    // (the peer credentials said so when the message went out).
    if (ExecutableOf(pid) != ExecutableOf(::getpid())) {
        problem_ = "the running copy, " + DescribeProcess(pid) + ", did not end, and it is not this program";
        return false;
    }
    ::kill(pid, SIGKILL);
    if (WaitForExit(pid, kExitWaitMs))
        return true;
    problem_ = "the running copy, " + DescribeProcess(pid) + ", did not end even when killed";
    return false;
}

} // namespace halcyrix
