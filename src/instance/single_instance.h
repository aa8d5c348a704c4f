#pragma once

#include "instance/instance_protocol.h"
#include "instance/status_publisher.h"
#include "instance/use_answer.h"
#include "platform/local_listener.h"
#include "platform/local_stream.h"
#include "platform/unique_fd.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace halcyrix {

// What the command line asks for: exactly one argument, exact case.
enum class StartMode { Normal, Hide, Destroy };
StartMode StartModeOf(const QStringList& arguments);

// What a start finds: it becomes the running copy, another copy holds the
// lock, or the folder, the lock or the socket cannot be used.
enum class InstanceClaim { Claimed, Running, Unusable };

// Connections the running copy keeps open while it waits for their message;
// a newer one closes the oldest (telling it kInstanceCrowdedWord), so idle
// peers cannot use up its descriptors. A connection whose request is there
// when it is accepted is read at once, before any is let go.
inline constexpr int kMaxPendingInstanceConnections = 8;

// Only one copy runs per user. The first holds a lock on a file in the
// user's runtime folder and listens on a local socket beside it; a later
// start finds the lock taken and sends its request over the socket, which
// the running copy answers by echoing the message word once it has taken
// it. A use request stays connected after the echo until the running copy
// sends its UseAnswer (see UseRequest), a status request for its
// StatusPublisher's records. Messages from processes of other users are ignored.
// A lock whose holder has ended is free, whatever its file holds.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // `folder`: where the lock and the socket live (created 0700).
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Unusable: Problem() says why (a folder others may write or own, a
    // folder in place of the lock or the socket, no space left...).
    InstanceClaim Claim();
    // Whether a copy holds the lock now; looks without taking the lock or
    // making anything, for a tool that acts itself when no copy runs.
    bool CopyRunning() const;

    // From a second start: asks the running copy to show its window, handing
    // on the launcher's activation token where it may travel (a token that
    // may not is left out, and the window is still shown; an older copy that
    // refuses a token beyond visible ASCII is asked again without it), and
    // waits for its answer (then 200 ms more, as a copy that starts should
    // not race its own request). False, with Problem(), when it could not be
    // reached or did not answer.
    bool RequestShow(const QByteArray& activationToken = {});
    // From a second start: asks the running copy to end, waits up to 2000 ms
    // and then ends it forcibly, but only after making sure the process is
    // this program run by this user. True when no copy runs afterwards;
    // false, with Problem(), when one still does or cannot be reached.
    bool RequestExit();
    // The running copy's answer to the use request `request` (from
    // UseRequested); the connection closes after it. A sender that has gone
    // meanwhile is no error.
    void AnswerUse(quint64 request, const UseAnswer& answer);

    // Who answers status requests; without one they are refused as an
    // unknown request is. It must outlive this copy's connections.
    void SetStatusPublisher(StatusPublisher* publisher) { statuses_ = publisher; }

    // Why the last Claim, RequestShow or RequestExit failed.
    const std::string& Problem() const { return problem_; }
    // Connections accepted and still waiting for their message.
    int PendingConnections() const;

    // Where the running copy listens.
    std::string SocketPath() const;
    // "process 1234 (halcyrix-mouse)", the holder of the lock, for messages.
    std::string Holder() const;

signals:
    // `activationToken`: the launcher's, empty when none came.
    void ShowRequested(const QByteArray& activationToken);
    void ExitRequested();
    // Apply `profile` (0 to 4); the receiver answers through AnswerUse. A
    // request whose sender has already closed its end (it gave up, or ended)
    // is not passed on.
    void UseRequested(int profile, quint64 request);

private:
    // What became of one request to show the window: taken (echoed),
    // refused (the connection closed without an echo), no answer in time,
    // or no copy reached (Problem() says why).
    enum class ShowAnswer { Taken, Refused, Silent, Unreachable };
    ShowAnswer SendShow(const QByteArray& activationToken);
    std::string LockPath() const;
    void Accept(int fd);
    void Read(LocalStream* socket);
    // Keeps `socket` open for the answer to a use request.
    quint64 AwaitAnswer(LocalStream* socket);
    // Waits until `socket` has `count` bytes to read or `ms` have passed.
    static bool WaitForBytes(LocalStream& socket, int count, int ms);
    // Connects to the running copy, giving a copy that has just taken the
    // lock a moment to listen; fails with Problem() set.
    bool Connect(LocalStream& socket);

    QString folder_;
    UniqueFd lock_;
    LocalListener listener_;
    std::deque<QPointer<LocalStream>> pending_;
    std::map<quint64, QPointer<LocalStream>> answering_;
    quint64 nextRequest_ = 1;
    QPointer<StatusPublisher> statuses_;
    std::string problem_;
};

} // namespace halcyrix
