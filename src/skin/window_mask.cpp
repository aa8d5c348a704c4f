/*
 * Turns a mask picture into the horizontal runs of its cells that are not the transparent colour,
 * one rectangle per run, rows from top to bottom. The picture overload marks a cell of a row when
 * any pixel in its scale-by-scale block is opaque, then scans that row for runs; the file overload
 * reads bands of rows and shifts their runs down.
 */
#include "skin/window_mask.h"

#include "skin/pixel_copy.h"

#include <algorithm>

namespace halcyrix {

std::vector<SkinRect> OpaqueRuns(const QImage& mask, SkinColour transparent, int scale)
{
    std::vector<SkinRect> runs;
    if (mask.isNull() || scale < 1)
        return runs;
    const int maskWidth = mask.width();
    const int maskHeight = mask.height();
    // Rounds up, so a 10-pixel-wide mask at scale 4 gives 3 cells, the last covering pixels 8 and
    // 9.
    const int width = (maskWidth + scale - 1) / scale;
    const int height = (maskHeight + scale - 1) / scale;
    // Per row of cells: whether any mask pixel in each cell is opaque.
    std::vector<std::uint8_t> opaque(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(opaque.begin(), opaque.end(), std::uint8_t{0});
        for (int my = y * scale; my < std::min((y + 1) * scale, maskHeight); ++my) {
            const std::uint8_t* row = mask.constScanLine(my);
            for (int mx = 0; mx < maskWidth; ++mx) {
                // Reads 3 bytes per pixel.
                if (ColourOfBytes(row + 3 * mx) != transparent)
                    opaque[static_cast<std::size_t>(mx / scale)] = 1;
            }
        }
        for (int x = 0; x < width;) {
            while (x < width && opaque[static_cast<std::size_t>(x)] == 0)
                ++x;
            const int start = x;
            while (x < width && opaque[static_cast<std::size_t>(x)] != 0)
                ++x;
            if (x > start)
                runs.push_back({start, y, x, y + 1});
        }
    }
    return runs;
}

std::optional<std::vector<SkinRect>> OpaqueRuns(const BitmapFile& mask, SkinColour transparent, int scale)
{
    if (scale < 1)
        return std::vector<SkinRect>{};
    // Whole cells of skin pixels per band, and bands small enough to stay in cache.
    const int band = scale * std::max(1, 32 / scale);
    const QSize size = mask.Size();
    std::vector<SkinRect> runs;
    for (int top = 0; top < size.height(); top += band) {
        const int bottom = std::min(top + band, size.height());
        const QImage rows = mask.Read({0, top, size.width(), bottom});
        if (rows.isNull())
            return std::nullopt;
        for (SkinRect run : OpaqueRuns(rows, transparent, scale)) {
            run.Top += top / scale;
            run.Bottom += top / scale;
            runs.push_back(run);
        }
    }
    return runs;
}

} // namespace halcyrix
