#pragma once

#include "skin/bitmap_file.h"
#include "skin/pixel_copy.h"
#include "skin/skin_geometry.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

namespace halcyrix {

// The pixels of a look inside the rectangles a surface ever draws it in (its
// controls' places), the rest let go: a hover, pressed or disabled look is
// shown only there, and is most of a surface's memory when held whole.
// Rectangles are in the look's own pixels; overlapping ones are kept as one.
// Parts taken from a bitmap file are read the first time they are drawn: at
// start-up few controls show anything but their normal look, and many are
// never hovered or disabled in a session.
class LookParts {
public:
    LookParts() = default;
    LookParts(const QImage& look, const std::vector<SkinRect>& areas);
    // Read from the file, only the parts, each when first needed; the file
    // stays open until then. A part the file cannot give is left out.
    LookParts(BitmapFile look, const std::vector<SkinRect>& areas);

    bool IsNull() const { return size_.isEmpty(); }
    // The size of the look the parts came from.
    QSize Size() const { return size_; }
    // What the parts hold now, in pixels.
    std::int64_t Pixels() const;

    // Copies `rect` of the look into the same rectangle of `dest`, clipped
    // like CopyRect; pixels outside every part are left as they are.
    void CopyTo(QImage& dest, const SkinRect& rect) const;
    // The look's colour at (x, y); 0 outside every part.
    SkinColour PixelAt(int x, int y) const;
    // Puts `picture` (from its top-left corner, at most `size`) into the
    // look at `at`, where the parts are, as CopyBlock would into the whole.
    void Paste(const QImage& picture, SkinPoint at, SkinPoint size);

private:
    struct Part {
        SkinRect Area;
        // Filled in on first use when the look comes from a file; drawing
        // stays const to its callers.
        mutable QImage Pixels;
        mutable bool Read = false;
    };
    // The part's pixels, read now if not yet; null when the file failed.
    const QImage& PixelsOf(const Part& part) const;

    std::vector<Part> parts_;
    std::optional<BitmapFile> file_;
    QSize size_;
};

// The rectangles of `areas` clipped to `bounds`, those that overlap joined
// into the rectangle holding both, empty ones dropped.
std::vector<SkinRect> JoinOverlapping(std::vector<SkinRect> areas, const SkinRect& bounds);

} // namespace halcyrix
