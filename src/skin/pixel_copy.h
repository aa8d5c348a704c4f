#pragma once

#include "skin/skin_geometry.h"

#include <QImage>

#include <cstdint>

namespace halcyrix {

// Skin bitmaps are 24-bit, three bytes per pixel in blue, green, red order
// (QImage::Format_BGR888), so per-pixel work walks scan lines directly.
inline constexpr QImage::Format kSkinFormat = QImage::Format_BGR888;

// The colour of the three bytes of one pixel in the skin's order.
inline SkinColour ColourOfBytes(const std::uint8_t* p)
{
    return static_cast<SkinColour>(p[2]) | (static_cast<SkinColour>(p[1]) << 8) | (static_cast<SkinColour>(p[0]) << 16);
}

SkinColour PixelAt(const QImage& image, int x, int y);

// A new image of the skin's format, to be written whole by the caller.
QImage NewSkinImage(QSize size);
// The top-left `size` of an image, black where the image is smaller; it
// keeps the image's device pixel ratio.
QImage TopLeftPart(const QImage& image, QSize size);

// Copies `rect` of `src` into the same rectangle of `dest` (clipped to both).
void CopyRect(QImage& dest, const QImage& src, const SkinRect& rect);

// Copies `src` from its top-left corner, at most `size`, into `dest` with its
// top-left corner at `at` (clipped to `dest`).
void CopyBlock(QImage& dest, const QImage& src, SkinPoint at, SkinPoint size);

// Copies `rect` of `src` into `dest` at the rectangle's own coordinates,
// skipping pixels whose key is `keyColour`: the mask pixel when a mask is
// given, else the source pixel. A source (or mask) that is not the size of
// `dest` is read from its own top-left corner (or from `maskOrigin`).
void CopyKeyed(QImage& dest, const QImage& src, const SkinRect& rect, SkinColour keyColour,
               const QImage* mask = nullptr, SkinPoint maskOrigin = {});

} // namespace halcyrix
