#include "hid/held_node_watch.h"

#include "platform/file_locks.h"

#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>

namespace halcyrix {

namespace {

constexpr int kLookAgainMs = 200;
constexpr int kPollMs = 2000;

} // namespace

HeldNodeWatch::HeldNodeWatch(std::string devnode, std::function<void()> mayBeFree, QObject* parent)
    : QObject(parent), devnode_(std::move(devnode)), mayBeFree_(std::move(mayBeFree)),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    lookAgain_.setSingleShot(true);
    lookAgain_.setInterval(kLookAgainMs);
    connect(&lookAgain_, &QTimer::timeout, this, [this] { Look(false); });
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { mayBeFree_(); });
    // Any close: the holder may have opened it for reading only.
    if (inotify_ && LockStateOf(devnode_) != LockState::Unknown
        && ::inotify_add_watch(inotify_.get(), devnode_.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(inotify_.get(), QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &HeldNodeWatch::NodeClosed);
        // The holder may have let go between the failed open and the watch.
        Look(true);
    } else {
        poll_.start();
    }
}

HeldNodeWatch::~HeldNodeWatch() = default;

bool HeldNodeWatch::WatchesEvents() const { return notifier_ && notifier_->isEnabled(); }

void HeldNodeWatch::NodeClosed()
{
    // Every close so far is looked at once: what counts is the lock now.
    alignas(inotify_event) std::array<char, 4096> events{};
    while (::read(inotify_.get(), events.data(), events.size()) > 0) {
    }
    Look(true);
}

void HeldNodeWatch::Look(bool lookAgainIfHeld)
{
    switch (LockStateOf(devnode_)) {
    case LockState::Free:
        lookAgain_.stop();
        mayBeFree_();
        break;
    case LockState::Held:
        // Also after the program's own failed attempt, whose close is one
        // of the events: a look, not an attempt, so it never feeds itself.
        if (lookAgainIfHeld)
            lookAgain_.start();
        break;
    case LockState::Unknown:
        // The node went, or /proc/locks can no longer be read. Disabled, not
        // deleted: this may run inside the notifier's own signal.
        if (notifier_)
            notifier_->setEnabled(false);
        if (!poll_.isActive())
            poll_.start();
        break;
    }
}

} // namespace halcyrix
