#pragma once

#include "skin/jpeg_decoder.h"
#include "platform/unique_fd.h"
#include "skin/skin_geometry.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace halcyrix {

// Skin bitmaps are 24-bit, three bytes per pixel in blue, green, red order
// (QImage::Format_BGR888), so per-pixel work walks scan lines directly.
inline constexpr QImage::Format kSkinFormat = QImage::Format_BGR888;

SkinColour PixelAt(const QImage& image, int x, int y);

// The pixels one skinned surface may keep decoded, all its images together:
// far above any real skin, far below what a hostile one could ask for.
inline constexpr std::int64_t kMaxSkinPixels = 64 * 1024 * 1024;

// What is left of a surface's pixel allowance; every image it keeps is
// taken from it, and an image that does not fit is not decoded at all.
class PixelBudget {
public:
    explicit PixelBudget(std::int64_t pixels = kMaxSkinPixels) : left_(pixels) {}
    std::int64_t Left() const { return left_; }
    void Spend(const QImage& image) { Spend(std::int64_t{image.width()} * image.height()); }
    void Spend(std::int64_t pixels) { left_ -= pixels; }

private:
    std::int64_t left_;
};

// An image file as the skins name it: ".jpg"/".jpeg" (lower case, exactly)
// is JPEG, anything else a Windows bitmap; converted to 24 bits. A null
// image for a missing, undecodable or oversized file, or one larger than
// what is left of `budget` (which it is then taken from).
QImage LoadSkinImage(const QString& path, PixelBudget* budget = nullptr);
// Whether LoadSkinImage would give an image for `path` (without a budget):
// a 24-bit bitmap is judged by its headers, anything else is decoded.
bool SkinImageLoads(const QString& path);
// The size limit is checked from the header, before decoding.
QImage DecodeSkinImage(std::span<const std::uint8_t> data, bool jpeg, std::int64_t maxPixels = kMaxImagePixels);

// A 24-bit bitmap file held open to read rectangles of it straight into
// images, for a caller that needs only parts of a large picture.
class BitmapFile {
public:
    // Nothing for a file that LoadSkinImage would not read as a whole 24-bit
    // bitmap of at most `maxPixels`.
    static std::optional<BitmapFile> Open(const QString& path, std::int64_t maxPixels);

    QSize Size() const { return size_; }
    // `area` (inside Size()) of the picture; null when the file cannot give it.
    QImage Read(const SkinRect& area) const;

private:
    BitmapFile(UniqueFd fd, QSize size, std::int64_t stride, std::int64_t offset, bool bottomUp)
        : fd_(std::move(fd)), size_(size), stride_(stride), offset_(offset), bottomUp_(bottomUp) {}

    UniqueFd fd_;
    QSize size_;
    std::int64_t stride_, offset_;
    bool bottomUp_;
};

// A new image of the skin's format, to be written whole by the caller.
QImage NewSkinImage(QSize size);
// The top-left part of `rect`'s size of an image file; null when the file
// gives no image.
QImage LoadImagePart(const QString& path, const SkinRect& rect, PixelBudget* budget = nullptr);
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

// The horizontal runs of pixels whose colour differs from `transparent`,
// top row first: each run (a..b in row y) as the rectangle (a, y, b+1, y+1).
// A mask of `scale` pixels per skin pixel gives its runs in skin pixels: a
// skin pixel is opaque where any of its mask pixels is.
std::vector<SkinRect> OpaqueRuns(const QImage& mask, SkinColour transparent, int scale = 1);
// The same runs of a 24-bit bitmap file, read a band of rows at a time: a
// window's mask is as large as its look and is needed only for this.
// Nothing when the file cannot give its rows.
std::optional<std::vector<SkinRect>> OpaqueRuns(const BitmapFile& mask, SkinColour transparent, int scale = 1);

} // namespace halcyrix
