#pragma once

#include <QImage>

#include <cstdint>
#include <span>

namespace halcyrix {

inline constexpr int kMaxImageSide = 16384;
// No skin picture comes near this (a main window's look is half a
// megapixel); it keeps one decoded image under 50 MB.
inline constexpr std::int64_t kMaxImagePixels = 16 * 1024 * 1024;

// Decodes a JPEG image with libjpeg at best quality into 24-bit BGR pixels;
// a null image for data that is not a decodable JPEG, is larger than
// kMaxImageSide on a side or has more than `maxPixels` pixels (checked from
// the header, before anything is decoded). Never exits or reads outside `data`.
QImage DecodeJpeg(std::span<const std::uint8_t> data, std::int64_t maxPixels = kMaxImagePixels);

} // namespace halcyrix
