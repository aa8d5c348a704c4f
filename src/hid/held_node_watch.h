#pragma once

#include "platform/unique_fd.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace halcyrix {

// Watches a device node that another program holds locked and says when it
// may be free. Closing a node sends no udev event, so the node's own close
// events (inotify) are what wake it; /proc/locks, read without opening the
// node, tells a holder's close from the program's own failed attempt. Where
// the node cannot be watched or /proc/locks not read, it looks every few
// seconds instead. It ends with the object: when the node goes, is taken or
// the program ends.
class HeldNodeWatch : public QObject {
    Q_OBJECT

public:
    // `mayBeFree` is called from the constructor (a holder that let go
    // before the watch began) and from the watch's own handlers: it must not
    // delete the watch there (queue what it does instead).
    HeldNodeWatch(std::string devnode, std::function<void()> mayBeFree, QObject* parent = nullptr);
    ~HeldNodeWatch() override;

    // Whether close events wake it (false: it looks every few seconds).
    bool WatchesEvents() const;

private:
    void NodeClosed();
    void Look(bool lookAgainIfHeld);

    std::string devnode_;
    std::function<void()> mayBeFree_;
    UniqueFd inotify_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // A holder's close is reported a moment before its lock goes: one more
    // look shortly after an event that still found it held.
    QTimer lookAgain_;
    // Where nothing tells it, a slow look.
    QTimer poll_;
};

} // namespace halcyrix
