// The second start's side: asking the running copy to show its window or
// to end, and ending it when it does not.

#include "instance/single_instance.h"

#include "platform/file_locks.h"
#include "platform/private_folder.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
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
