#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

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

// Only one copy runs per user. The first holds a lock file in the user's
// runtime folder and listens on a local socket beside it; a later start
// finds the lock taken and sends its request over the socket. Messages from
// processes of other users are ignored. A lock left by a crashed copy is
// taken over.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // `folder`: where the lock and the socket live (created 0700).
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running copy; false when another one holds the lock.
    bool Claim();

    // From a second start: asks the running copy to show its window (then
    // waits 200 ms, as a copy that starts should not race its own request).
    void RequestShow();
    // From a second start: asks the running copy to end, waits up to 2000 ms
    // and then ends it forcibly, but only after making sure the process is
    // this program run by this user. True when no copy runs afterwards.
    bool RequestExit();

    // The folder the program uses by default: $XDG_RUNTIME_DIR/halcyrix-mouse.
    static QString DefaultFolder();

signals:
    void ShowRequested();
    void ExitRequested();

private:
    void Accept();
    void Read(class QLocalSocket* socket);
    bool Send(std::uint32_t message, int* peerPid);

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

} // namespace halcyrix
