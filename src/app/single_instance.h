#pragma once

#include "platform/local_listener.h"
#include "platform/unique_fd.h"

#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace halcyrix {

// The two requests a second start sends to the running copy, each signed by
// a fixed parameter pair; a message whose pair does not match is ignored.
inline constexpr std::uint32_t kInstanceExitMessage = 0x046F;
inline constexpr std::uint32_t kInstanceShowMessage = 0x0471;
inline constexpr std::uint32_t kInstanceWordParam = 0x48414C43;  // "HALC"
inline constexpr std::uint32_t kInstanceLongParam = 0x59524958;  // "YRIX"

// The request a 12-byte message from a second start carries (the message
// word, then the pair, little-endian); nullopt unless it is one of the two
// requests signed with the pair.
std::optional<std::uint32_t> ParseInstanceMessage(const QByteArray& bytes);
inline constexpr int kInstanceMessageSize = 12;

// What the command line asks for: exactly one argument, exact case.
enum class StartMode { Normal, Hide, Destroy };
StartMode StartModeOf(const QStringList& arguments);

// What a start finds: it becomes the running copy, another copy holds the
// lock, or the folder, the lock or the socket cannot be used.
enum class InstanceClaim { Claimed, Running, Unusable };

// Connections the running copy keeps open while it waits for their message;
// a newer one closes the oldest, so idle peers cannot use up its descriptors.
inline constexpr int kMaxPendingInstanceConnections = 8;

// Only one copy runs per user. The first holds a lock on a file in the
// user's runtime folder and listens on a local socket beside it; a later
// start finds the lock taken and sends its request over the socket, which
// the running copy answers by echoing the message word once it has taken
// it. Messages from processes of other users are ignored. A lock whose
// holder has ended is free, whatever its file holds.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // `folder`: where the lock and the socket live (created 0700).
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Unusable: Problem() says why (a folder others may write or own, a
    // folder in place of the lock or the socket, no space left...).
    InstanceClaim Claim();

    // From a second start: asks the running copy to show its window and
    // waits for its answer (then 200 ms more, as a copy that starts should
    // not race its own request). False, with Problem(), when it could not be
    // reached or did not answer.
    bool RequestShow();
    // From a second start: asks the running copy to end, waits up to 2000 ms
    // and then ends it forcibly, but only after making sure the process is
    // this program run by this user. True when no copy runs afterwards;
    // false, with Problem(), when one still does or cannot be reached.
    bool RequestExit();

    // Why the last Claim, RequestShow or RequestExit failed.
    const std::string& Problem() const { return problem_; }
    // Connections accepted and still waiting for their message.
    int PendingConnections() const;

    // $XDG_RUNTIME_DIR/halcyrix-mouse, or without a runtime folder
    // halcyrix-mouse-<uid> in the temporary folder.
    static QString DefaultFolder();

signals:
    void ShowRequested();
    void ExitRequested();

private:
    std::string LockPath() const;
    std::string SocketPath() const;
    void Accept(int fd);
    void Read(QLocalSocket* socket);
    // Connects to the running copy, giving a copy that has just taken the
    // lock a moment to listen; fails with Problem() set.
    bool Connect(QLocalSocket& socket);
    // "process 1234 (halcyrix-mouse)", the holder of the lock, for messages.
    std::string Holder() const;

    QString folder_;
    UniqueFd lock_;
    LocalListener listener_;
    std::deque<QPointer<QLocalSocket>> pending_;
    std::string problem_;
};

} // namespace halcyrix
