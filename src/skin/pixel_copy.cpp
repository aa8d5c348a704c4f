/*
 * Reads, makes and copies pixels of the 24-bit skin images by walking their scan lines directly,
 * three bytes per pixel. PixelAt reads one colour, NewSkinImage and TopLeftPart make images of the
 * skin format, and CopyRect, CopyBlock and CopyKeyed move pixels between images, clipping to both
 * images before any byte is touched. CopyKeyed hands the work to CopyUnkeyed when its key cannot
 * equal any 24-bit colour.
 */
#include "skin/pixel_copy.h"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>

namespace halcyrix {

SkinColour PixelAt(const QImage& image, int x, int y)
{
    // A null image or a point outside it reads as 0, the same value as black, so a caller cannot
    // tell a miss from a black pixel.
    if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0;
    return ColourOfBytes(image.constScanLine(y) + 3 * x);
}

QImage NewSkinImage(QSize size)
{
    QImage image(size, kSkinFormat);
    // A large image is about to be written whole: its pages are mapped in
    // one call rather than one fault each. A kernel that cannot is no error.
    constexpr std::uintptr_t kPage = 4096;
    constexpr qsizetype kWorthIt = 256 * 1024;
    if (image.sizeInBytes() < kWorthIt)
        return image;
    const auto start = reinterpret_cast<std::uintptr_t>(image.bits());
    // Only whole pages inside the buffer are advised: begin rounds the start up and end rounds the
    // end down. Start 0x1010 with 0x3000 bytes gives begin 0x2000 and end 0x4000, two pages.
    const auto begin = (start + kPage - 1) & ~(kPage - 1);
    const auto end = (start + static_cast<std::uintptr_t>(image.sizeInBytes())) & ~(kPage - 1);
    // The result of madvise is ignored, so a kernel without this advice costs nothing.
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    return image;
}

QImage TopLeftPart(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    QImage part(size, kSkinFormat);
    if (part.isNull())
        return {};
    // The black fill covers what the copy below leaves: with a 100x50 image and size 80x80, w is
    // 80 and h is 50, so rows 50 to 79 stay black.
    part.fill(Qt::black);
    part.setDevicePixelRatio(image.devicePixelRatio());
    const int w = std::min(size.width(), image.width());
    const int h = std::min(size.height(), image.height());
    for (int y = 0; y < h; ++y)
        std::copy_n(image.constScanLine(y), 3 * w, part.scanLine(y));
    return part;
}

void CopyRect(QImage& dest, const QImage& src, const SkinRect& rect)
{
    if (dest.isNull() || src.isNull())
        return;
    const int left = std::max({rect.Left, 0});
    const int top = std::max({rect.Top, 0});
    // Right and bottom are clipped to both images but left and top only to zero; a bottom at or
    // above top leaves the row loop empty.
    const int right = std::min({rect.Right, dest.width(), src.width()});
    const int bottom = std::min({rect.Bottom, dest.height(), src.height()});
    if (right <= left)
        return;
    for (int y = top; y < bottom; ++y)
        std::copy_n(src.constScanLine(y) + 3 * left, 3 * (right - left), dest.scanLine(y) + 3 * left);
}

void CopyBlock(QImage& dest, const QImage& src, SkinPoint at, SkinPoint size)
{
    if (dest.isNull() || src.isNull())
        return;
    // In 64 bits: positions come from skin files.
    const auto clip = [](std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::clamp(v, lo, hi); };
    // Sums are in 64 bits so at plus size cannot overflow int. With at.X = -10, w = 30 and dest
    // width 100, left is 0, right is 20 and sx below is 10.
    const std::int64_t w = std::min<std::int64_t>(size.X, src.width());
    const std::int64_t h = std::min<std::int64_t>(size.Y, src.height());
    const std::int64_t left = clip(at.X, 0, dest.width()), right = clip(std::int64_t{at.X} + w, 0, dest.width());
    const std::int64_t top = clip(at.Y, 0, dest.height()), bottom = clip(std::int64_t{at.Y} + h, 0, dest.height());
    if (right <= left)
        return;
    for (std::int64_t y = top; y < bottom; ++y) {
        const std::int64_t sx = left - at.X, sy = y - at.Y;
        std::copy_n(src.constScanLine(static_cast<int>(sy)) + 3 * sx, 3 * (right - left),
                    dest.scanLine(static_cast<int>(y)) + 3 * left);
    }
}

namespace {

// CopyKeyed for a key no pixel has.
void CopyUnkeyed(QImage& dest, const QImage& src, const SkinRect& rect)
{
    // Images of the same size share coordinates, so the rectangle is copied in place.
    if (src.size() == dest.size()) {
        CopyRect(dest, src, rect);
        return;
    }
    // From the source's top-left corner, as CopyKeyed places it.
    const int left = std::max(rect.Left, 0);
    const int top = std::max(rect.Top, 0);
    // The source ends rect.Left plus its width in: rect.Left 10 and a source 20 wide stop right at
    // 30.
    const int right = std::min({rect.Right, dest.width(), rect.Left + src.width()});
    const int bottom = std::min({rect.Bottom, dest.height(), rect.Top + src.height()});
    if (right <= left)
        return;
    const auto bytes = static_cast<std::size_t>(3 * (right - left));
    for (int y = top; y < bottom; ++y)
        std::memcpy(dest.scanLine(y) + 3 * left, src.constScanLine(y - rect.Top) + 3 * (left - rect.Left), bytes);
}

} // namespace

void CopyKeyed(QImage& dest, const QImage& src, const SkinRect& rect, SkinColour keyColour, const QImage* mask,
               SkinPoint maskOrigin)
{
    if (dest.isNull() || src.isNull() || rect.Empty())
        return;
    // ColourOfBytes never returns more than 0xFFFFFF, so such a key matches no source pixel.
    if (mask == nullptr && keyColour > 0xFFFFFF) {
        // No pixel can be the key: the rows go over whole.
        CopyUnkeyed(dest, src, rect);
        return;
    }
    const bool srcAligned = src.size() == dest.size();
    const bool maskAligned = mask != nullptr && mask->size() == dest.size();
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, dest.height()); ++y) {
        // A source not the size of dest is read from its own top-left corner, offset by the
        // rectangle's corner.
        const int sy = srcAligned ? y : y - rect.Top;
        const int my = maskAligned ? y : maskOrigin.Y + (y - rect.Top);
        if (sy < 0 || sy >= src.height())
            continue;
        if (mask != nullptr && (my < 0 || my >= mask->height()))
            continue;
        // Rows and widths once per row: the inner loop calls nothing.
        std::uint8_t* out = dest.scanLine(y);
        const std::uint8_t* srcRow = src.constScanLine(sy);
        const std::uint8_t* maskRow = mask != nullptr ? mask->constScanLine(my) : nullptr;
        const int srcWidth = src.width();
        const int maskWidth = mask != nullptr ? mask->width() : 0;
        const int end = std::min(rect.Right, dest.width());
        for (int x = std::max(rect.Left, 0); x < end; ++x) {
            const int sx = srcAligned ? x : x - rect.Left;
            if (sx < 0 || sx >= srcWidth)
                continue;
            const std::uint8_t* pixel = srcRow + 3 * sx;
            SkinColour key = ColourOfBytes(pixel);
            if (maskRow != nullptr) {
                const int mx = maskAligned ? x : maskOrigin.X + (x - rect.Left);
                // With a mask, a dest pixel the mask does not reach is left unchanged.
                if (mx < 0 || mx >= maskWidth)
                    continue;
                key = ColourOfBytes(maskRow + 3 * mx);
            }
            // A pixel whose key equals keyColour leaves the dest pixel as it was.
            if (key == keyColour)
                continue;
            std::copy_n(pixel, 3, out + 3 * x);
        }
    }
}

} // namespace halcyrix
