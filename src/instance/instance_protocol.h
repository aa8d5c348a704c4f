#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace halcyrix {

// The requests a second start (show, end) or halcyrix-mousectl (use a
// profile, the mouse's status) sends to the running copy, each signed by a fixed parameter pair;
// a message whose pair does not match is ignored.
inline constexpr std::uint32_t kInstanceExitMessage = 0x046F;
inline constexpr std::uint32_t kInstanceShowMessage = 0x0471;
inline constexpr std::uint32_t kInstanceUseMessage = 0x0472;
inline constexpr std::uint32_t kInstanceStatusMessage = 0x0473;
inline constexpr std::uint32_t kInstanceWordParam = 0x48414C43;  // "HALC"
inline constexpr std::uint32_t kInstanceLongParam = 0x59524958;  // "YRIX"

// A request is 12 bytes: the message word, then the pair, little-endian.
// One field may follow: its length in two bytes, little-endian, 1 to
// kMaxInstanceFieldSize, then that many bytes of UTF-8 text without control
// characters (spaces and any script are fine). A
// show request may carry the launcher's activation token there; a use
// request must carry the profile's number, "1" to "5"; a status request
// "once" or "follow"; an end request has none. A copy that knows no field reads the first 12 bytes and drops the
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
    // Status: keep the connection and send each change.
    bool Follow = false;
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

// The four bytes of `word`, little-endian, as requests and echoes carry it.
QByteArray InstanceWord(std::uint32_t word);

} // namespace halcyrix
