#include "platform/local_listener.h"

#include "platform/local_socket.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace halcyrix {

namespace {

// Later starts connect one at a time; a few waiting at once is plenty.
constexpr int kBacklog = 16;
// How long accepting rests when not even a refusal was possible.
constexpr int kPauseMs = 100;
// At most this many connections are taken per wake-up, so that a flood
// cannot keep the GUI thread here.
constexpr int kAcceptsPerWake = 64;

UniqueFd OpenReserve() { return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC)); }

} // namespace

LocalListener::LocalListener(QObject* parent) : QObject(parent)
{
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, [this] {
        if (notifier_)
            notifier_->setEnabled(true);
    });
}

LocalListener::~LocalListener() { Close(); }

int LocalListener::Listen(const std::string& path)
{
    Close();
    UniqueFd fd;
    if (const int error = OpenLocalSocket(path, ::bind, fd); error != 0)
        return error;
    struct stat st {};
    // Only this user may connect; the folder it lives in says so as well.
    if (::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &st) != 0 || ::listen(fd.get(), kBacklog) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        return error;
    }
    path_ = path;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    socket_ = std::move(fd);
    reserve_ = OpenReserve();
    notifier_ = std::make_unique<QSocketNotifier>(socket_.get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &LocalListener::AcceptPending);
    return 0;
}

void LocalListener::Close()
{
    pause_.stop();
    notifier_.reset();
    if (!socket_)
        return;
    socket_.reset();
    reserve_.reset();
    // Another copy may have taken the name meanwhile; its socket stays.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
        ::unlink(path_.c_str());
}

void LocalListener::AcceptPending()
{
    for (int n = 0; n < kAcceptsPerWake && socket_; ++n) {
        const int fd = ::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            emit Accepted(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        if ((errno == EMFILE || errno == ENFILE) && reserve_) {
            // Out of descriptors: free the reserve to take the connection
            // and close it at once, so that it does not wake us forever.
            reserve_.reset();
            const int refused = ::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (refused >= 0)
                ::close(refused);
            reserve_ = OpenReserve();
            if (refused >= 0) {
                ++refused_;
                continue;
            }
        }
        // Nothing could be taken: rest a moment rather than spin.
        notifier_->setEnabled(false);
        pause_.start();
        return;
    }
}

} // namespace halcyrix
