#pragma once

#include "platform/unique_fd.h"
#include "skin/jpeg_decoder.h"
#include "skin/skin_geometry.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace halcyrix {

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
// The top-left part of `rect`'s size of an image file; null when the file
// gives no image.
QImage LoadImagePart(const QString& path, const SkinRect& rect, PixelBudget* budget = nullptr);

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

} // namespace halcyrix
