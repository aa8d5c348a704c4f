#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <span>

namespace halcyrix {

// How a virtual device (a program that stands in for hardware) and the
// program talk over a local socket: frames of a type byte, a 16-bit
// little-endian length and the payload.
//
//   device -> program  'H' hello: vendor id, product id (16-bit LE each), report descriptor
//   program -> device  'O' open: take the device for exclusive use
//   device -> program  'A' accepted / 'D' denied (another program holds it)
//   device -> program  'F' freed: the program that held it let it go
//   program -> device  'C' close: give the device back
//   program -> device  'W' an output report (report ID first)
//   device -> program  'I' an input report (report ID first)
//
// Virtual devices are looked for only in the folder named by this variable.
inline constexpr char kVirtualDeviceDirVariable[] = "HALCYRIX_VIRTUAL_DEVICE_DIR";

enum class FrameType : char {
    Hello = 'H',
    Open = 'O',
    Accepted = 'A',
    Denied = 'D',
    Freed = 'F',
    Close = 'C',
    Write = 'W',
    Input = 'I',
};

struct Frame {
    FrameType type;
    QByteArray payload;
};

inline constexpr int kMaxFramePayload = 4096;

QByteArray EncodeFrame(FrameType type, const QByteArray& payload = {});

// The hello frame a virtual device opens with.
QByteArray EncodeHello(std::uint16_t vendorId, std::uint16_t productId, std::span<const std::uint8_t> descriptor);

// Takes one complete frame off the front of `buffer`; nullopt when more bytes
// are needed. A frame with an unknown type or an oversized length poisons the
// stream: `broken` is set and the connection should be dropped.
std::optional<Frame> TakeFrame(QByteArray& buffer, bool& broken);

} // namespace halcyrix
