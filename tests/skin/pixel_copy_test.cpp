#include "skin/pixel_copy.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace halcyrix::test {
namespace {

TEST(CopyKeyed, SkipsTheKeyColourAndReadsSmallSourcesFromTheirCorner)
{
    QImage dest(10, 10, kSkinFormat);
    dest.fill(Qt::black);
    QImage src(4, 4, kSkinFormat);
    src.fill(Qt::white);
    std::uint8_t* p = src.scanLine(0);
    p[0] = 0, p[1] = 0, p[2] = 255;  // (0,0) red: the key
    CopyKeyed(dest, src, {5, 5, 9, 9}, 0x0000FF);
    EXPECT_EQ(PixelAt(dest, 5, 5), 0u) << "keyed pixel skipped";
    EXPECT_EQ(PixelAt(dest, 6, 5), kWhite);
    EXPECT_EQ(PixelAt(dest, 4, 5), 0u);
    CopyKeyed(dest, src, {8, 8, 20, 20}, kNoColour);  // clipped, never out of bounds
}

// With no key the rows are copied whole; the result must be what the
// pixel-by-pixel copy gives with a key no pixel has.
TEST(CopyKeyed, WithoutAKeyCopiesAsWithAnAbsentKey)
{
    std::mt19937 rng(11);
    const auto noise = [&](int w, int h) {
        QImage image(w, h, kSkinFormat);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3 * w; ++x)
                image.scanLine(y)[x] = static_cast<std::uint8_t>(rng() % 200);  // never 0xFFFFFF
        return image;
    };
    const QImage big = noise(12, 9);
    const QImage small = noise(5, 4);
    const std::vector<std::pair<const QImage*, SkinRect>> cases = {
        {&big, {2, 3, 8, 7}},      // same size as the destination: same place
        {&big, {-3, -2, 20, 20}},  // clipped on every side
        {&small, {4, 2, 10, 8}},   // from the source's corner, cut to its size
        {&small, {-2, -1, 2, 3}},  // partly off the destination
        {&small, {9, 7, 15, 15}},  // running off the far edges
        {&small, {3, 3, 3, 9}},    // empty
    };
    for (const auto& [src, rect] : cases) {
        QImage fast(12, 9, kSkinFormat), slow(12, 9, kSkinFormat);
        fast.fill(Qt::white);
        slow.fill(Qt::white);
        CopyKeyed(fast, *src, rect, kNoColour);
        CopyKeyed(slow, *src, rect, kWhite);
        EXPECT_EQ(fast, slow) << rect.Left << "," << rect.Top << " " << src->width();
    }
}

} // namespace
} // namespace halcyrix::test
