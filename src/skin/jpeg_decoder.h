#pragma once

#include <QImage>

#include <cstdint>
#include <span>

namespace halcyrix {

inline constexpr int kMaxImageSide = 16384;

// Decodes a JPEG image with libjpeg at best quality into 24-bit BGR pixels;
// a null image for data that is not a decodable JPEG or is larger than
// kMaxImageSide on a side. Never exits or reads outside `data`.
QImage DecodeJpeg(std::span<const std::uint8_t> data);

} // namespace halcyrix
