/*
 * Builds and splits the frames exchanged with virtual devices. EncodeFrame puts a type byte and a
 * little-endian 16-bit length before the payload, EncodeHello packs both ids and the descriptor
 * into a hello payload, and TakeFrame peels complete frames off the front of a receive buffer,
 * leaving partial ones in place.
 */
#include "hid/virtual_device_protocol.h"

namespace halcyrix {

namespace {

constexpr int kHeaderSize = 3;

bool KnownType(char type)
{
    // Any byte outside the enumerators matches no case and falls through to false.
    switch (static_cast<FrameType>(type)) {
    case FrameType::Hello:
    case FrameType::Open:
    case FrameType::Accepted:
    case FrameType::Denied:
    case FrameType::Freed:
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
    // Only the low 16 bits of the size are written: a 300-byte payload (0x012C) gives 0x2C, then
    // 0x01.
    frame.append(static_cast<char>(payload.size() & 0xFF));
    frame.append(static_cast<char>((payload.size() >> 8) & 0xFF));
    frame.append(payload);
    return frame;
}

QByteArray EncodeHello(std::uint16_t vendorId, std::uint16_t productId, std::span<const std::uint8_t> descriptor)
{
    QByteArray payload;
    for (const std::uint16_t id : {vendorId, productId}) {
        payload.append(static_cast<char>(id & 0xFF));
        payload.append(static_cast<char>(id >> 8));
    }
    payload.append(reinterpret_cast<const char*>(descriptor.data()), static_cast<qsizetype>(descriptor.size()));
    return EncodeFrame(FrameType::Hello, payload);
}

std::optional<Frame> TakeFrame(QByteArray& buffer, bool& broken)
{
    if (buffer.size() < kHeaderSize)
        return std::nullopt;
    const char type = buffer[0];
    const int length = static_cast<unsigned char>(buffer[1]) | (static_cast<unsigned char>(buffer[2]) << 8);
    // The header is judged before the payload arrives, so a bad type or a length over
    // kMaxFramePayload is reported at once rather than after waiting for bytes that may never
    // come.
    if (!KnownType(type) || length > kMaxFramePayload) {
        broken = true;
        return std::nullopt;
    }
    if (buffer.size() < kHeaderSize + length)
        return std::nullopt;
    Frame frame{static_cast<FrameType>(type), buffer.mid(kHeaderSize, length)};
    // Only a whole frame is removed; an incomplete one stays so that later reads can append to it.
    buffer.remove(0, kHeaderSize + length);
    return frame;
}

} // namespace halcyrix
