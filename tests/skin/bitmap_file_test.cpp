#include "skin/bitmap_file.h"
#include "skin/pixel_copy.h"

#include "support/skin_fixture.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <random>

namespace halcyrix::test {
namespace {

// A small JPEG written with libjpeg itself, so the test needs no image plugin.
std::vector<std::uint8_t> EncodeJpeg(int w, int h, std::array<std::uint8_t, 3> rgb)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(3 * w));
    for (int x = 0; x < w; ++x)
        std::copy(rgb.begin(), rgb.end(), row.begin() + 3 * x);
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

TEST(LoadSkinImage, JpegOnlyByTheExactLowerCaseExtension)
{
    TempDir dir;
    const auto jpeg = EncodeJpeg(16, 8, {200, 10, 10});
    for (const char* name : {"a.jpg", "a.jpeg", "a.JPG"})
        WriteBytes(dir / name, jpeg);
    const QString folder = QString::fromStdString(dir.path().string()) + "/";

    const QImage image = LoadSkinImage(folder + "a.jpg");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), kSkinFormat);
    EXPECT_EQ(image.size(), QSize(16, 8));
    EXPECT_NEAR(RedOf(PixelAt(image, 5, 5)), 200, 6);
    EXPECT_FALSE(LoadSkinImage(folder + "a.jpeg").isNull());
    EXPECT_TRUE(LoadSkinImage(folder + "a.JPG").isNull()) << "read as a bitmap, which it is not";
}

TEST(LoadSkinImage, BitmapsOfEveryDepthBecome24Bit)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string()) + "/";
    QImage source(4, 2, QImage::Format_RGB32);
    source.fill(qRgb(255, 255, 255));
    source.setPixel(1, 1, qRgb(0, 0, 0));
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_Indexed8,
                                        QImage::Format_Mono}) {
        const QImage converted = source.convertToFormat(format);
        SkinFixture::Save(converted, dir / "m.bmp");
        const QImage loaded = LoadSkinImage(folder + "m.bmp");
        ASSERT_FALSE(loaded.isNull()) << format;
        EXPECT_EQ(PixelAt(loaded, 0, 0), kWhite) << format;
        EXPECT_EQ(PixelAt(loaded, 1, 1), 0u) << format;
    }
}

// An image's size is judged from its header, before any pixel is decoded:
// a few bytes must not cost gigabytes.
TEST(DecodeSkinImage, ImagesLargerThanAllowedAreNotDecoded)
{
    const auto jpeg = EncodeJpeg(64, 64, {1, 2, 3});
    QImage source(64, 64, QImage::Format_RGB888);
    source.fill(Qt::red);
    TempDir dir;
    SkinFixture::Save(source, dir / "b.bmp");
    const auto bitmap = test::ReadBytes(dir / "b.bmp");
    for (const bool isJpeg : {true, false}) {
        const auto& data = isJpeg ? jpeg : bitmap;
        EXPECT_FALSE(DecodeSkinImage(data, isJpeg, 64 * 64).isNull()) << isJpeg;
        EXPECT_TRUE(DecodeSkinImage(data, isJpeg, 64 * 64 - 1).isNull()) << isJpeg;
    }
}

TEST(LoadSkinImage, ASurfacesImagesShareOneAllowance)
{
    TempDir dir;
    WriteBytes(dir / "a.jpg", EncodeJpeg(64, 64, {1, 2, 3}));
    const QString path = QString::fromStdString((dir / "a.jpg").string());
    PixelBudget budget(5000);
    EXPECT_FALSE(LoadSkinImage(path, &budget).isNull());
    EXPECT_EQ(budget.Left(), 5000 - 64 * 64);
    EXPECT_TRUE(LoadSkinImage(path, &budget).isNull()) << "the second no longer fits";
    EXPECT_EQ(budget.Left(), 5000 - 64 * 64);
}

// Bitmap bytes stored top row first (a negative height): the same rows in
// the other order.
std::vector<std::uint8_t> StoredTopDown(const std::vector<std::uint8_t>& bytes, std::int32_t height)
{
    auto topDown = bytes;
    const std::int32_t negative = -height;
    std::memcpy(&topDown[22], &negative, 4);
    std::uint32_t offset = 0;
    std::memcpy(&offset, &bytes[10], 4);
    const auto rows = static_cast<std::size_t>(height);
    const std::size_t stride = (bytes.size() - offset) / rows;
    for (std::size_t row = 0; row < rows; ++row)
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset + (rows - 1 - row) * stride), stride,
                    topDown.begin() + static_cast<std::ptrdiff_t>(offset + row * stride));
    return topDown;
}

// 24-bit bitmaps, the skins' own kind, take a reader of their own: it must
// give what the general reader gives, row padding and row order included.
TEST(DecodeSkinImage, TwentyFourBitBitmapsReadAsTheGeneralReaderReadsThem)
{
    QImage source(7, 5, QImage::Format_RGB888);  // 21 bytes a row: 3 bytes of padding
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            source.setPixel(x, y, qRgb(30 * x, 40 * y, 5 * x + y));
    TempDir dir;
    SkinFixture::Save(source, dir / "s.bmp");
    auto bytes = test::ReadBytes(dir / "s.bmp");
    ASSERT_EQ(bytes[28], 24);
    const QImage bottomUp = DecodeSkinImage(bytes, false);
    ASSERT_EQ(bottomUp.size(), QSize(7, 5));
    EXPECT_EQ(bottomUp.format(), kSkinFormat);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(PixelAt(bottomUp, x, y), ColourOf(source.pixel(x, y))) << x << "," << y;

    // Read from the file, row by row into the image, it is the same picture.
    const QImage fromFile = LoadSkinImage(QString::fromStdString((dir / "s.bmp").string()));
    EXPECT_EQ(fromFile, bottomUp);

    // The same rows stored top row first.
    const auto topDown = StoredTopDown(bytes, 5);
    const QImage fromTop = DecodeSkinImage(topDown, false);
    ASSERT_EQ(fromTop.size(), QSize(7, 5));
    WriteBytes(dir / "top.bmp", topDown);
    EXPECT_EQ(LoadSkinImage(QString::fromStdString((dir / "top.bmp").string())), fromTop);
    EXPECT_EQ(PixelAt(fromTop, 6, 0), ColourOf(source.pixel(6, 0)));
    EXPECT_EQ(PixelAt(fromTop, 0, 4), ColourOf(source.pixel(0, 4)));

    // Parts read straight from either file are those rectangles of the picture.
    for (const auto& [file, whole] : {std::pair{"s.bmp", bottomUp}, {"top.bmp", fromTop}}) {
        const auto opened = BitmapFile::Open(QString::fromStdString((dir / file).string()), kMaxSkinPixels);
        ASSERT_TRUE(opened) << file;
        EXPECT_EQ(opened->Size(), QSize(7, 5));
        EXPECT_EQ(opened->Read({2, 1, 6, 4}), whole.copy(2, 1, 4, 3)) << file;
        EXPECT_EQ(opened->Read({0, 0, 7, 5}), whole) << file;
        EXPECT_TRUE(opened->Read({5, 0, 8, 2}).isNull()) << "beyond the picture";
        EXPECT_FALSE(BitmapFile::Open(QString::fromStdString((dir / file).string()), 34)) << "over the allowance";
    }

    // Pixel rows that the file does not hold in full are never read past its
    // end (the general reader then takes the file as it can).
    WriteBytes(dir / "short.bmp", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1));
    EXPECT_FALSE(BitmapFile::Open(QString::fromStdString((dir / "short.bmp").string()), kMaxSkinPixels));
    EXPECT_FALSE(BitmapFile::Open(QString::fromStdString(dir.path().string()), kMaxSkinPixels)) << "a folder";
    bytes.resize(bytes.size() - 1);
    const QImage shortFile = DecodeSkinImage(bytes, false);
    EXPECT_TRUE(shortFile.isNull() || shortFile.size() == QSize(7, 5));
}

// Parts of large pictures are read many rows at a time; parts across many
// such reads, and of a picture as wide as allowed, are still exactly those
// rectangles of the picture.
TEST(BitmapFile, PartsOfLargePicturesInEitherRowOrder)
{
    std::mt19937 random(7);
    TempDir dir;
    for (const QSize size : {QSize(300, 700), QSize(kMaxImageSide, 3)}) {
        QImage source(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                source.setPixel(x, y, qRgb(random() & 0xff, random() & 0xff, random() & 0xff));
        SkinFixture::Save(source, dir / "big.bmp");
        const auto bytes = test::ReadBytes(dir / "big.bmp");
        ASSERT_EQ(bytes[28], 24);
        WriteBytes(dir / "top.bmp", StoredTopDown(bytes, size.height()));
        const QImage whole = DecodeSkinImage(bytes, false);
        ASSERT_EQ(whole.size(), size);
        const int w = size.width(), h = size.height();
        for (const char* file : {"big.bmp", "top.bmp"}) {
            const auto opened = BitmapFile::Open(QString::fromStdString((dir / file).string()), kMaxSkinPixels);
            ASSERT_TRUE(opened) << file;
            for (const SkinRect part : {SkinRect{0, 0, w, h}, SkinRect{1, 1, w - 3, h - 1},
                                        SkinRect{w / 2, h / 3, w / 2 + 1, h}, SkinRect{w - 1, 0, w, 1}})
                EXPECT_EQ(opened->Read(part), whole.copy(part.Left, part.Top, part.Width(), part.Height()))
                    << file << " " << w << "x" << h << ", part from " << part.Left << "," << part.Top;
        }
    }
}

TEST(LoadSkinImage, DamagedOrHostileFilesGiveNoImage)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string()) + "/";
    EXPECT_TRUE(LoadSkinImage(folder + "missing.bmp").isNull());
    EXPECT_TRUE(LoadSkinImage(QString()).isNull());

    auto jpeg = EncodeJpeg(64, 64, {1, 2, 3});
    jpeg.resize(jpeg.size() / 3);
    EXPECT_TRUE(DecodeSkinImage(jpeg, true).isNull() || DecodeSkinImage(jpeg, true).width() == 64)
        << "a truncated JPEG never crashes";

    // A bitmap header claiming 100000 x 100000 pixels.
    std::vector<std::uint8_t> huge(54, 0);
    huge[0] = 'B', huge[1] = 'M';
    huge[10] = 54;
    huge[14] = 40;
    const std::uint32_t side = 100000;
    std::memcpy(&huge[18], &side, 4);
    std::memcpy(&huge[22], &side, 4);
    huge[26] = 1;
    huge[28] = 24;
    EXPECT_TRUE(DecodeSkinImage(huge, false).isNull());

    // A JPEG whose frame header claims 16384 x 16384 pixels.
    auto claim = EncodeJpeg(8, 8, {1, 2, 3});
    for (std::size_t i = 0; i + 9 < claim.size(); ++i) {
        if (claim[i] == 0xFF && claim[i + 1] == 0xC0) {  // start of frame: length, precision, height, width
            claim[i + 5] = 0x40, claim[i + 6] = 0x00, claim[i + 7] = 0x40, claim[i + 8] = 0x00;
            break;
        }
    }
    EXPECT_TRUE(DecodeSkinImage(claim, true).isNull());

    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round) {
        std::vector<std::uint8_t> noise(rng() % 300);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(rng());
        DecodeSkinImage(noise, round % 2 == 0);
    }
}

} // namespace
} // namespace halcyrix::test
