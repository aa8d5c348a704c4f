#include "hid/virtual_device_protocol.h"

namespace halcyrix {

namespace {

constexpr int kHeaderSize = 3;

bool KnownType(char type)
{
    switch (static_cast<FrameType>(type)) {
    case FrameType::Hello:
    case FrameType::Open:
    case FrameType::Accepted:
    case FrameType::Denied:
    case FrameType::Close:
    case FrameType::Write:
    case FrameType::Input:
        return true;
    }
    return false;
}

} // namespace

QByteArray EncodeFrame(FrameType type, const QByteArray& payload)
{
    QByteArray frame;
    frame.append(static_cast<char>(type));
    frame.append(static_cast<char>(payload.size() & 0xFF));
    frame.append(static_cast<char>((payload.size() >> 8) & 0xFF));
    frame.append(payload);
    return frame;
}

std::optional<Frame> TakeFrame(QByteArray& buffer, bool& broken)
{
    if (buffer.size() < kHeaderSize)
        return std::nullopt;
    const char type = buffer[0];
    const int length = static_cast<unsigned char>(buffer[1]) | (static_cast<unsigned char>(buffer[2]) << 8);
    if (!KnownType(type) || length > kMaxFramePayload) {
        broken = true;
        return std::nullopt;
    }
    if (buffer.size() < kHeaderSize + length)
        return std::nullopt;
    Frame frame{static_cast<FrameType>(type), buffer.mid(kHeaderSize, length)};
    buffer.remove(0, kHeaderSize + length);
    return frame;
}

} // namespace halcyrix
