#include "app/single_instance.h"

#include "platform/private_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QThread>

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <filesystem>

namespace halcyrix {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kExitWaitMs = 2000;
constexpr int kShowPauseMs = 200;

QByteArray Encode(std::uint32_t message)
{
    QByteArray bytes;
    for (const std::uint32_t word : {message, kInstanceWordParam, kInstanceLongParam}) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(static_cast<char>((word >> shift) & 0xFF));
    }
    return bytes;
}

std::uint32_t WordAt(const QByteArray& bytes, int offset)
{
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = (word << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return word;
}

// The process and user at the other end of a local socket.
bool PeerOf(int fd, ucred& peer)
{
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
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

std::optional<std::uint32_t> ParseInstanceMessage(const QByteArray& bytes)
{
    if (bytes.size() != kInstanceMessageSize || WordAt(bytes, 4) != kInstanceWordParam
        || WordAt(bytes, 8) != kInstanceLongParam)
        return std::nullopt;
    const std::uint32_t message = WordAt(bytes, 0);
    if (message != kInstanceExitMessage && message != kInstanceShowMessage)
        return std::nullopt;
    return message;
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
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime.isEmpty() ? QDir::tempPath() : runtime).filePath("halcyrix-mouse");
}

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder))
{
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
}

SingleInstance::~SingleInstance()
{
    server_.close();
    if (lock_ && lock_->isLocked())
        QLocalServer::removeServer(QDir(folder_).filePath("instance.sock"));
}

bool SingleInstance::Claim()
{
    // Only this user may place the socket the running copy is reached by.
    if (!CheckPrivateFolder(folder_.toStdString(), true).empty())
        return false;
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath("instance.lock"));
    lock_->setStaleLockTime(0);  // a lock whose process is gone is stale at once
    if (!lock_->tryLock(0))
        return false;
    const QString socket = QDir(folder_).filePath("instance.sock");
    QLocalServer::removeServer(socket);  // left by a copy that crashed
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    return server_.listen(socket);
}

void SingleInstance::Accept()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        // A peer that says nothing is dropped.
        QTimer::singleShot(kConnectTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::Read(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < kInstanceMessageSize)
        return;
    const QByteArray bytes = socket->read(kInstanceMessageSize);
    ucred peer{};
    const bool ours = PeerOf(static_cast<int>(socket->socketDescriptor()), peer) && peer.uid == ::geteuid();
    socket->abort();
    const auto message = ours ? ParseInstanceMessage(bytes) : std::nullopt;
    if (message == kInstanceExitMessage)
        emit ExitRequested();
    else if (message == kInstanceShowMessage)
        emit ShowRequested();
}

bool SingleInstance::Send(std::uint32_t message, int* peerPid)
{
    QLocalSocket socket;
    socket.connectToServer(QDir(folder_).filePath("instance.sock"));
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    ucred peer{};
    // Only a copy run by this user is told anything.
    if (!PeerOf(static_cast<int>(socket.socketDescriptor()), peer) || peer.uid != ::geteuid())
        return false;
    if (peerPid != nullptr)
        *peerPid = peer.pid;
    socket.write(Encode(message));
    return socket.waitForBytesWritten(kConnectTimeoutMs);
}

void SingleInstance::RequestShow()
{
    if (Send(kInstanceShowMessage, nullptr))
        QThread::msleep(kShowPauseMs);
}

bool SingleInstance::RequestExit()
{
    int pid = 0;
    if (!Send(kInstanceExitMessage, &pid) || pid <= 0)
        return true;  // nobody listens: nothing runs
    if (pid == ::getpid())
        return false;  // this process holds the lock itself
    if (WaitForExit(pid, kExitWaitMs))
        return true;
    // Still there: end it, but only if it is this program, run by this user
    // (the peer credentials said so when the message went out).
    if (ExecutableOf(pid) != ExecutableOf(::getpid()))
        return false;
    ::kill(pid, SIGKILL);
    return WaitForExit(pid, kExitWaitMs);
}

} // namespace halcyrix
