#pragma once

#include "instance/use_answer.h"
#include "platform/local_listener.h"
#include "platform/local_stream.h"
#include "platform/unique_fd.h"

#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace halcyrix {

// The requests a second start (show, end) or halcyrix-mousectl (use a
// profile) sends to the running copy, each signed by a fixed parameter pair;
// a message whose pair does not match is ignored.
inline constexpr std::uint32_t kInstanceExitMessage = 0x046F;
inline constexpr std::uint32_t kInstanceShowMessage = 0x0471;
inline constexpr std::uint32_t kInstanceUseMessage = 0x0472;
inline constexpr std::uint32_t kInstanceWordParam = 0x48414C43;  // "HALC"
inline constexpr std::uint32_t kInstanceLongParam = 0x59524958;  // "YRIX"

// A request is 12 bytes: the message word, then the pair, little-endian.
// One field may follow: its length in two bytes, little-endian, 1 to
// kMaxInstanceFieldSize, then that many bytes of UTF-8 text without control
// characters (spaces and any script are fine). A
// show request may carry the launcher's activation token there; a use
// request must carry the profile's number, "1" to "5"; an end request has
// none. A copy that knows no field reads the first 12 bytes and drops the
// rest, so old and new copies still show each other's windows.
inline constexpr int kInstanceMessageSize = 12;
inline constexpr int kMaxInstanceFieldSize = 256;
inline constexpr int kMaxInstanceRequestSize = kInstanceMessageSize + 2 + kMaxInstanceFieldSize;

struct InstanceRequest {
    std::uint32_t Message = 0;
    // Show: XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID of the second start's
    // launcher; empty when it had none.
    QByteArray ActivationToken;
    // Use: the profile, 0 to 4.
    int Profile = -1;
};

// The request `bytes` hold, all of them; nullopt unless they are exactly
// one signed request of a known message with a well-formed field where
// that message takes one. A field that is too long, cut short, followed by
// more bytes, not UTF-8 or with a control character refuses the whole
// request: only a sender that is not this program writes one, and no part
// of it is trusted.
std::optional<InstanceRequest> ParseInstanceRequest(const QByteArray& bytes);
// The bytes of a request; a field that a request may not carry is left out.
QByteArray EncodeInstanceRequest(const InstanceRequest& request);
// Whether `received`, the start of a request, is all of it or enough to
// refuse it; false while the announced field is still on its way.
bool InstanceRequestComplete(const QByteArray& received);
// Whether `field` may travel in a request: 1 to kMaxInstanceFieldSize bytes
// of well-formed UTF-8 with no control character (C0, DEL or C1).
bool IsInstanceField(QByteArrayView field);

// What the running copy writes in place of the echo when it lets a
// connection go because too many wait: no message has this word, so a
// sender can tell it from the echo and try again.
inline constexpr std::uint32_t kInstanceCrowdedWord = 0;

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
// sends its UseAnswer (see UseRequest). Messages from processes of other users are ignored.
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

    // Why the last Claim, RequestShow or RequestExit failed.
    const std::string& Problem() const { return problem_; }
    // Connections accepted and still waiting for their message.
    int PendingConnections() const;

    // $XDG_RUNTIME_DIR/halcyrix-mouse, or without a runtime folder
    // halcyrix-mouse-<uid> in the temporary folder.
    static QString DefaultFolder();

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
    std::string problem_;
};

} // namespace halcyrix
