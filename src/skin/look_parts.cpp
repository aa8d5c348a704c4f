/*
 * Keeps only the rectangles of a look that controls draw, joined so that none overlap, each as its
 * own skin-format image. A look given as an image is cut into parts at once. A look given as a
 * bitmap file keeps the file, and PixelsOf fills each part on first use by CopyTo, PixelAt or
 * Paste through mutable fields.
 */
#include "skin/look_parts.h"

#include "skin/bitmap_file.h"
#include "skin/pixel_copy.h"

#include <algorithm>

namespace halcyrix {

namespace {

SkinRect Intersection(const SkinRect& a, const SkinRect& b)
{
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

bool Overlap(const SkinRect& a, const SkinRect& b) { return !Intersection(a, b).Empty(); }

} // namespace

std::vector<SkinRect> JoinOverlapping(std::vector<SkinRect> areas, const SkinRect& bounds)
{
    std::vector<SkinRect> joined;
    for (const SkinRect& area : areas) {
        SkinRect r = Intersection(area, bounds);
        if (r.Empty())
            continue;
        // A joined rectangle may now reach others: join until none overlaps.
        for (bool grew = true; grew;) {
            grew = false;
            // Example: with A and B kept apart, an r that overlaps B grows to cover A too, and the
            // next fresh pass absorbs A.
            for (auto it = joined.begin(); it != joined.end(); ++it) {
                if (Overlap(*it, r)) {
                    r = Union(r, *it);
                    // Erasing invalidates the iterator, hence the break and a fresh scan.
                    joined.erase(it);
                    grew = true;
                    break;
                }
            }
        }
        joined.push_back(r);
    }
    return joined;
}

LookParts::LookParts(const QImage& look, const std::vector<SkinRect>& areas)
{
    if (look.isNull())
        return;
    size_ = look.size();
    // One conversion serves all parts, so each copy below is between like formats.
    const QImage source = look.format() == kSkinFormat ? look : look.convertToFormat(kSkinFormat);
    for (const SkinRect& area : JoinOverlapping(areas, {0, 0, size_.width(), size_.height()})) {
        QImage pixels = NewSkinImage(QSize(area.Width(), area.Height()));
        // A part whose image cannot be made is dropped; its area then reads as 0, and copies leave
        // the destination there alone.
        if (pixels.isNull())
            continue;
        CopyBlock(pixels, source, {-area.Left, -area.Top}, {area.Right, area.Bottom});
        parts_.push_back({area, std::move(pixels), true});
    }
}

LookParts::LookParts(BitmapFile look, const std::vector<SkinRect>& areas)
    : file_(std::move(look)), size_(file_->Size())
{
    for (const SkinRect& area : JoinOverlapping(areas, {0, 0, size_.width(), size_.height()}))
        parts_.push_back({area, QImage(), false});
}

const QImage& LookParts::PixelsOf(const Part& part) const
{
    if (!part.Read && file_) {
        part.Pixels = file_->Read(part.Area);
        // A failed read stays null and is not tried again.
        part.Read = true;
    }
    return part.Pixels;
}

std::int64_t LookParts::Pixels() const
{
    std::int64_t pixels = 0;
    for (const Part& part : parts_) {
        // Unread file parts count nothing, so the total grows as parts are drawn.
        if (!part.Pixels.isNull())
            pixels += std::int64_t{part.Area.Width()} * part.Area.Height();
    }
    return pixels;
}

void LookParts::CopyTo(QImage& dest, const SkinRect& rect) const
{
    if (dest.isNull())
        return;
    const SkinRect wanted = Intersection(rect, {0, 0, dest.width(), dest.height()});
    for (const Part& part : parts_) {
        const SkinRect r = Intersection(wanted, part.Area);
        if (r.Empty())
            continue;
        const QImage& pixels = PixelsOf(part);
        if (pixels.isNull())
            continue;
        // Three bytes per pixel. For a part at (10, 20) and r starting at x 15, row y reads source
        // row y-20 from byte 15 and writes dest row y from byte 45.
        const auto bytes = static_cast<std::size_t>(3 * r.Width());
        for (int y = r.Top; y < r.Bottom; ++y)
            std::copy_n(pixels.constScanLine(y - part.Area.Top) + 3 * (r.Left - part.Area.Left), bytes,
                        dest.scanLine(y) + 3 * r.Left);
    }
}

void LookParts::Paste(const QImage& picture, SkinPoint at, SkinPoint size)
{
    const SkinRect place{at.X, at.Y, at.X + std::min(size.X, picture.width()),
                         at.Y + std::min(size.Y, picture.height())};
    for (Part& part : parts_) {
        if (Intersection(place, part.Area).Empty())
            continue;
        PixelsOf(part);  // read first: the picture may cover only some of it
        // The picture's place as seen from the part's corner; CopyBlock clips.
        CopyBlock(part.Pixels, picture, {at.X - part.Area.Left, at.Y - part.Area.Top}, size);
    }
}

SkinColour LookParts::PixelAt(int x, int y) const
{
    for (const Part& part : parts_) {
        // Joined parts do not overlap, so at most one part holds the point; halcyrix:: reaches the
        // free PixelAt that this member hides.
        if (x >= part.Area.Left && x < part.Area.Right && y >= part.Area.Top && y < part.Area.Bottom)
            return halcyrix::PixelAt(PixelsOf(part), x - part.Area.Left, y - part.Area.Top);
    }
    return 0;
}

} // namespace halcyrix
