#include "skin/window_mask.h"

#include "skin/pixel_copy.h"
#include "support/skin_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace halcyrix::test {
namespace {

TEST(OpaqueRuns, RowByRowRunsOfNonTransparentPixels)
{
    QImage mask(5, 2, kSkinFormat);
    mask.fill(Qt::white);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {4, 0}, {0, 1}})
        std::fill_n(mask.scanLine(y) + 3 * x, 3, 0);
    const auto runs = OpaqueRuns(mask, kWhite);
    EXPECT_EQ(runs, (std::vector<SkinRect>{{1, 0, 3, 1}, {4, 0, 5, 1}, {0, 1, 1, 2}}));
    // In cells of 2 x 2 (a mask drawn at twice the window's pixels): a cell is
    // opaque when any pixel in it is, and the odd last column is a cell too.
    EXPECT_EQ(OpaqueRuns(mask, kWhite, 2), (std::vector<SkinRect>{{0, 0, 3, 1}}));
    std::fill_n(mask.scanLine(0) + 3 * 4, 3, 255);
    std::fill_n(mask.scanLine(0) + 3 * 2, 3, 255);
    EXPECT_EQ(OpaqueRuns(mask, kWhite, 2), (std::vector<SkinRect>{{0, 0, 1, 1}}));
}

// A mask read from its file a band of rows at a time gives the runs the
// whole picture gives, whatever its height and cell size.
TEST(OpaqueRuns, FromAFileAsFromThePicture)
{
    TempDir dir;
    std::mt19937 rng(5);
    QImage mask(23, 71, kSkinFormat);  // bands of 32 rows: two whole, one cut
    mask.fill(Qt::white);
    for (int i = 0; i < 400; ++i)
        std::fill_n(mask.scanLine(static_cast<int>(rng() % 71)) + 3 * (rng() % 23), 3, 0);
    SkinFixture::Save(mask, dir / "mask.bmp");
    const auto file = BitmapFile::Open(QString::fromStdString((dir / "mask.bmp").string()), kMaxSkinPixels);
    ASSERT_TRUE(file);
    for (const int scale : {1, 2, 3}) {
        const auto runs = OpaqueRuns(*file, kWhite, scale);
        ASSERT_TRUE(runs) << scale;
        EXPECT_EQ(*runs, OpaqueRuns(mask, kWhite, scale)) << "cells of " << scale;
    }
}

} // namespace
} // namespace halcyrix::test
