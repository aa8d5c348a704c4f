#include "instance/instance_protocol.h"

#include "profiles/profile_record.h"

#include <QStringDecoder>

#include <algorithm>

namespace halcyrix {

namespace {

std::uint32_t WordAt(const QByteArray& bytes, int offset)
{
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = (word << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    return word;
}

// The field's length, in the two bytes after the message.
int FieldLength(const QByteArray& bytes)
{
    return static_cast<std::uint8_t>(bytes[kInstanceMessageSize])
        | (static_cast<std::uint8_t>(bytes[kInstanceMessageSize + 1]) << 8);
}

QByteArray StatusField(bool follow) { return follow ? QByteArrayLiteral("follow") : QByteArrayLiteral("once"); }

} // namespace

QByteArray InstanceWord(std::uint32_t word)
{
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(static_cast<char>((word >> shift) & 0xFF));
    return bytes;
}

bool IsInstanceField(QByteArrayView field)
{
    if (field.isEmpty() || field.size() > kMaxInstanceFieldSize)
        return false;
    // Launchers put the program's name in their identifiers (GNOME Shell's
    // hold its spaces, and a translated name may be any script). The length
    // before the field frames it, so no byte of it can end a request early.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(field);
    return !decoder.hasError()
        && std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool InstanceRequestComplete(const QByteArray& received)
{
    constexpr int kFieldStart = kInstanceMessageSize + 2;
    // A sender writes its request at once, and a local socket hands it over
    // whole: 12 bytes and no more are a request without a field.
    if (received.size() == kInstanceMessageSize)
        return true;
    if (received.size() < kFieldStart)
        return false;
    const int length = FieldLength(received);
    return length > kMaxInstanceFieldSize || received.size() >= kFieldStart + length;
}

std::optional<InstanceRequest> ParseInstanceRequest(const QByteArray& bytes)
{
    if (bytes.size() < kInstanceMessageSize || bytes.size() > kMaxInstanceRequestSize
        || WordAt(bytes, 4) != kInstanceWordParam || WordAt(bytes, 8) != kInstanceLongParam)
        return std::nullopt;
    QByteArray field;
    if (bytes.size() > kInstanceMessageSize) {
        if (bytes.size() < kInstanceMessageSize + 2)
            return std::nullopt;  // not even the length is whole
        const int length = FieldLength(bytes);
        field = bytes.mid(kInstanceMessageSize + 2);
        if (field.size() != length || !IsInstanceField(field))
            return std::nullopt;
    }
    InstanceRequest request{WordAt(bytes, 0), {}, -1};
    switch (request.Message) {
    case kInstanceExitMessage:
        if (!field.isEmpty())
            return std::nullopt;
        break;
    case kInstanceShowMessage:
        request.ActivationToken = field;
        break;
    case kInstanceUseMessage:
        if (field.size() != 1 || field[0] < '1' || field[0] >= '1' + kProfileCount)
            return std::nullopt;
        request.Profile = field[0] - '1';
        break;
    case kInstanceStatusMessage:
        if (field != StatusField(false) && field != StatusField(true))
            return std::nullopt;
        request.Follow = field == StatusField(true);
        break;
    default:
        return std::nullopt;
    }
    return request;
}

QByteArray EncodeInstanceRequest(const InstanceRequest& request)
{
    QByteArray bytes;
    for (const std::uint32_t word : {request.Message, kInstanceWordParam, kInstanceLongParam})
        bytes.append(InstanceWord(word));
    QByteArray field;
    if (request.Message == kInstanceShowMessage && IsInstanceField(request.ActivationToken))
        field = request.ActivationToken;
    else if (request.Message == kInstanceUseMessage && request.Profile >= 0 && request.Profile < kProfileCount)
        field = QByteArray(1, static_cast<char>('1' + request.Profile));
    else if (request.Message == kInstanceStatusMessage)
        field = StatusField(request.Follow);
    if (!field.isEmpty()) {
        bytes.append(static_cast<char>(field.size() & 0xFF));
        bytes.append(static_cast<char>(field.size() >> 8));
        bytes.append(field);
    }
    return bytes;
}

} // namespace halcyrix
