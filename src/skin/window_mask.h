#pragma once

#include "skin/bitmap_file.h"
#include "skin/skin_geometry.h"

#include <QImage>

#include <optional>
#include <vector>

namespace halcyrix {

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
