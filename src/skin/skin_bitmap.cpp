/*
 * Loads skin pictures into images of kSkinFormat, three bytes a pixel, and copies, keys and scans
 * them. LayoutOf24 spots uncompressed 24-bit bitmaps from their 54 header bytes. Such a bitmap on
 * disk becomes a BitmapFile that keeps its descriptor open and reads any rectangle in bands with
 * pread; the same kind in memory is copied row by row by DecodeBitmap24. Other bitmaps go through
 * Qt's reader and JPEGs through DecodeJpeg, each held to a pixel limit taken from kMaxImagePixels
 * and an optional PixelBudget, which LoadSkinImage spends on success. The copy functions move raw
 * pixel bytes between such images, clipping to both, and OpaqueRuns turns a mask into rows of
 * opaque cells.
 */
#include "skin/skin_bitmap.h"

#include "platform/file_io.h"
#include "platform/unique_fd.h"
#include "skin/jpeg_decoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halcyrix {

namespace {

// Larger files than this are no skin picture.
constexpr std::size_t kMaxImageFileBytes = 256u * 1024 * 1024;
// Parts of a bitmap file are read through a buffer of this many bytes.
constexpr std::int64_t kBandBytes = 64 * 1024;
// The widest row, padded to four bytes, takes at most 3 * kMaxImageSide + 3 bytes, so Read's band
// holds at least one row and its loop always advances.
static_assert(kBandBytes >= 3 * std::int64_t{kMaxImageSide} + 3, "a band holds at least one row");

// Pixels sit three bytes apart with no gap inside a row; each row is found through constScanLine
// because Qt may pad the ends of rows.
const std::uint8_t* PixelPointer(const QImage& image, int x, int y) { return image.constScanLine(y) + 3 * x; }

// The first byte lands highest and the third lowest: bytes 0x10, 0x20, 0x30 give 0x302010.
SkinColour ColourOfBytes(const std::uint8_t* p)
{
    return static_cast<SkinColour>(p[2]) | (static_cast<SkinColour>(p[1]) << 8) | (static_cast<SkinColour>(p[0]) << 16);
}

bool EndsWith(const QString& text, const char* suffix)
{
    return text.endsWith(QLatin1String(suffix), Qt::CaseSensitive);
}

// Little-endian; callers keep at + 3 inside the span, and the highest offset read is 30 of a
// 54-byte header.
std::uint32_t U32At(std::span<const std::uint8_t> d, std::size_t at)
{
    return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8
        | static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// The skins' own kind of bitmap: uncompressed 24 bits, stored blue, green,
// red as the skin's pixels are, so its rows go straight into the image:
// several times faster than the general reader and without a converted copy.
constexpr std::size_t kBitmapHeaders = 54;

// stride is the row length padded to a multiple of four, offset is where the pixel rows start in
// the file, and bottomUp holds when the header's height is positive.
struct Bitmap24Layout {
    std::int64_t width, height, stride, offset;
    bool bottomUp;

    // Where row y of the image is in the file.
    std::int64_t RowAt(std::int64_t y) const { return offset + (bottomUp ? height - 1 - y : y) * stride; }
    // The byte just past the last row; callers check it against the data or file size, so every
    // RowAt stays inside.
    std::int64_t End() const { return offset + stride * height; }
};

// The layout of a 24-bit bitmap from its headers; nullopt for any other kind,
// which the general reader then takes.
std::optional<Bitmap24Layout> LayoutOf24(std::span<const std::uint8_t> d, std::int64_t maxPixels)
{
    // Requires the BM signature, an info header of at least 40 bytes, one plane in the low half
    // and 24 bits a pixel in the high half of the word at 26, and no compression.
    if (d.size() < kBitmapHeaders || d[0] != 'B' || d[1] != 'M' || U32At(d, 14) < 40
        || (U32At(d, 26) & 0xFFFF) != 1 || (U32At(d, 26) >> 16) != 24 || U32At(d, 30) != 0)
        return std::nullopt;
    // Read as signed: a negative height marks rows stored top-down, so its magnitude is the height
    // and the sign becomes bottomUp.
    const std::int64_t width = static_cast<std::int32_t>(U32At(d, 18));
    const std::int64_t signedHeight = static_cast<std::int32_t>(U32At(d, 22));
    const std::int64_t height = signedHeight < 0 ? -signedHeight : signedHeight;
    const std::int64_t offset = U32At(d, 10);
    // Each side is bounded before the product is formed, so width * height cannot overflow 64
    // bits; pixel data may not start inside the headers.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide || width * height > maxPixels
        || offset < static_cast<std::int64_t>(kBitmapHeaders))
        return std::nullopt;
    // Width 5 gives 15 bytes of pixels, rounded up to a stride of 16.
    return Bitmap24Layout{width, height, (width * 3 + 3) & ~std::int64_t{3}, offset, signedHeight > 0};
}

// Empty for anything but a whole 24-bit bitmap, which leaves DecodeBitmap free to try Qt's reader.
QImage DecodeBitmap24(std::span<const std::uint8_t> d, std::int64_t maxPixels)
{
    const auto layout = LayoutOf24(d, maxPixels);
    if (!layout || layout->End() > static_cast<std::int64_t>(d.size()))
        return {};
    QImage image(static_cast<int>(layout->width), static_cast<int>(layout->height), kSkinFormat);
    if (image.isNull())
        return {};
    // Only 3 * width bytes of each row are copied, so the file's padding never reaches the image.
    for (std::int64_t y = 0; y < layout->height; ++y)
        std::copy_n(d.data() + layout->RowAt(y), 3 * layout->width, image.scanLine(static_cast<int>(y)));
    return image;
}

// Reads `size` bytes at `offset`, however many calls the kernel needs.
bool ReadFully(int fd, std::uint8_t* into, std::int64_t size, std::int64_t offset)
{
    // pread may return fewer bytes than asked, so the loop carries on from there; end of file (0)
    // or an error fails rather than spinning.
    while (size > 0) {
        const ssize_t got = ::pread(fd, into, static_cast<std::size_t>(size), offset);
        if (got <= 0)
            return false;
        into += got;
        size -= got;
        offset += got;
    }
    return true;
}

// A regular file whose headers describe a 24-bit bitmap wholly inside it,
// opened for reading, with that layout; nullopt otherwise.
std::optional<std::pair<UniqueFd, Bitmap24Layout>> OpenBitmap24(const std::string& path, std::int64_t maxPixels)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO or device, which the fstat check then
    // rejects as not a regular file.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::array<std::uint8_t, kBitmapHeaders> headers{};
    if (::pread(fd.get(), headers.data(), headers.size(), 0) != static_cast<ssize_t>(headers.size()))
        return std::nullopt;
    const auto layout = LayoutOf24(headers, maxPixels);
    // A file shorter than its headers claim is refused here, so later band reads ask only for
    // bytes inside it.
    if (!layout || layout->End() > st.st_size)
        return std::nullopt;
    return std::pair{std::move(fd), *layout};
}

} // namespace

// The caller's limit is never looser than kMaxImagePixels; the open descriptor and layout are kept
// for Read.
std::optional<BitmapFile> BitmapFile::Open(const QString& path, std::int64_t maxPixels)
{
    auto opened = OpenBitmap24(path.toStdString(), std::min(maxPixels, kMaxImagePixels));
    if (!opened)
        return std::nullopt;
    auto& [fd, layout] = *opened;
    return BitmapFile(std::move(fd), QSize(static_cast<int>(layout.width), static_cast<int>(layout.height)),
                      layout.stride, layout.offset, layout.bottomUp);
}

// The pixels are left unset: callers write every byte.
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
    // Only whole pages inside the buffer are touched: start 0x1010 and 0x3000 bytes give begin
    // 0x2000 and end 0x4000, two pages.
    const auto begin = (start + kPage - 1) & ~(kPage - 1);
    const auto end = (start + static_cast<std::uintptr_t>(image.sizeInBytes())) & ~(kPage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    return image;
}

// The area must lie wholly inside the picture, else an empty image; rows come out top to bottom
// whatever order the file stores them in.
QImage BitmapFile::Read(const SkinRect& area) const
{
    if (area.Empty() || area.Left < 0 || area.Top < 0 || area.Right > size_.width() || area.Bottom > size_.height())
        return {};
    QImage image = NewSkinImage(QSize(area.Width(), area.Height()));
    if (image.isNull())
        return {};
    const Bitmap24Layout layout{size_.width(), size_.height(), stride_, offset_, bottomUp_};
    const auto rowBytes = static_cast<std::int64_t>(3 * area.Width());
    const auto column = static_cast<std::int64_t>(3 * area.Left);
    // Whole rows, a band at a time: a call per row costs more than the
    // bytes on either side of the area.
    thread_local std::vector<std::uint8_t> band(kBandBytes);
    // A stride of 3000 bytes gives 65536 / 3000 = 21 rows a band.
    const int bandRows = static_cast<int>(kBandBytes / stride_);
    for (int top = area.Top; top < area.Bottom; top += bandRows) {
        const int bottom = std::min(top + bandRows, area.Bottom);
        // The band's rows lie together in the file, bottom row first when
        // the file is stored bottom-up.
        const std::int64_t first = std::min(layout.RowAt(top), layout.RowAt(bottom - 1));
        // Height 100 stored bottom-up, rows 0 to 20: first is RowAt(20) = offset + 79 * stride,
        // and 21 strides from there cover both ends.
        if (!ReadFully(fd_.get(), band.data(), (bottom - top) * stride_, first))
            return {};
        // Each row's place within the band plus the area's left column in bytes; the bytes on
        // either side of the area are read but not copied.
        for (int y = top; y < bottom; ++y)
            std::memcpy(image.scanLine(y - area.Top), band.data() + (layout.RowAt(y) - first) + column,
                        static_cast<std::size_t>(rowBytes));
    }
    return image;
}

namespace {

// A 24-bit bitmap file read whole, rows put in order as they are read;
// nullopt when the file is not one (or not whole).
std::optional<QImage> ReadBitmap24(const QString& path, std::int64_t maxPixels)
{
    // Also nullopt when a band read fails partway.
    const auto file = BitmapFile::Open(path, maxPixels);
    if (!file)
        return std::nullopt;
    QImage image = file->Read({0, 0, file->Size().width(), file->Size().height()});
    if (image.isNull())
        return std::nullopt;
    return image;
}

// The fast path goes first; the data are wrapped without a copy, and reader.size() reads only the
// header, so the limits are checked before any decoding.
QImage DecodeBitmap(std::span<const std::uint8_t> data, std::int64_t maxPixels)
{
    if (QImage image = DecodeBitmap24(data, maxPixels); !image.isNull())
        return image;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                               static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0 || size.width() > kMaxImageSide
        || size.height() > kMaxImageSide || std::int64_t{size.width()} * size.height() > maxPixels)
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The reader's own format is converted so every loaded picture shares the three-byte layout
    // the copy functions assume.
    return image.convertToFormat(kSkinFormat);
}

} // namespace

// Outside the image gives 0, the same value black packs to.
SkinColour PixelAt(const QImage& image, int x, int y)
{
    if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0;
    return ColourOfBytes(PixelPointer(image, x, y));
}

QImage DecodeSkinImage(std::span<const std::uint8_t> data, bool jpeg, std::int64_t maxPixels)
{
    QImage image = jpeg ? DecodeJpeg(data, maxPixels) : DecodeBitmap(data, maxPixels);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    return image;
}

// The limit is the smaller of kMaxImagePixels and what the budget has left. The extension test is
// case-sensitive, so only lowercase .jpg or .jpeg go to the JPEG decoder.
QImage LoadSkinImage(const QString& path, PixelBudget* budget)
{
    if (path.isEmpty())
        return {};
    const std::int64_t allowed = budget == nullptr ? kMaxImagePixels : std::min(kMaxImagePixels, budget->Left());
    const bool jpeg = EndsWith(path, ".jpg") || EndsWith(path, ".jpeg");
    QImage image;
    // A file that is not a 24-bit bitmap, or fails to read whole, is read again fully (up to 256
    // MiB) and decoded in memory.
    if (auto bitmap = jpeg ? std::nullopt : ReadBitmap24(path, allowed)) {
        image = std::move(*bitmap);
    } else {
        const FileRead read = ReadDataFile(path.toStdString(), kMaxImageFileBytes);
        if (!read.Ok() || read.Bytes.empty())
            return {};
        image = DecodeSkinImage(read.Bytes, jpeg, allowed);
    }
    if (budget != nullptr && !image.isNull())
        budget->Spend(image);
    return image;
}

// A 24-bit bitmap is vouched for from its headers alone; anything else is decoded in full, against
// no budget.
bool SkinImageLoads(const QString& path)
{
    if (path.isEmpty())
        return false;
    const bool jpeg = EndsWith(path, ".jpg") || EndsWith(path, ".jpeg");
    return (!jpeg && OpenBitmap24(path.toStdString(), kMaxImagePixels)) || !LoadSkinImage(path).isNull();
}

// The loaded picture is cut or padded with black to the rectangle's size.
QImage LoadImagePart(const QString& path, const SkinRect& rect, PixelBudget* budget)
{
    if (rect.Empty())
        return {};
    return TopLeftPart(LoadSkinImage(path, budget), QSize(rect.Width(), rect.Height()));
}

// Black fills whatever the source does not cover; a larger source is cropped from its top-left
// corner.
QImage TopLeftPart(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    QImage part(size, kSkinFormat);
    if (part.isNull())
        return {};
    part.fill(Qt::black);
    part.setDevicePixelRatio(image.devicePixelRatio());
    const int w = std::min(size.width(), image.width());
    const int h = std::min(size.height(), image.height());
    for (int y = 0; y < h; ++y)
        std::copy_n(image.constScanLine(y), 3 * w, part.scanLine(y));
    return part;
}

// Both images share coordinates; the rectangle is clipped to each, and an empty height simply
// skips the loop.
void CopyRect(QImage& dest, const QImage& src, const SkinRect& rect)
{
    if (dest.isNull() || src.isNull())
        return;
    const int left = std::max({rect.Left, 0});
    const int top = std::max({rect.Top, 0});
    const int right = std::min({rect.Right, dest.width(), src.width()});
    const int bottom = std::min({rect.Bottom, dest.height(), src.height()});
    if (right <= left)
        return;
    for (int y = top; y < bottom; ++y)
        std::copy_n(src.constScanLine(y) + 3 * left, 3 * (right - left), dest.scanLine(y) + 3 * left);
}

// The source's top-left goes to `at`. At (-5, 0) with a 10-wide source, left is 0, right is 5 and
// sx is 5, so source columns 5 to 9 land on dest columns 0 to 4.
void CopyBlock(QImage& dest, const QImage& src, SkinPoint at, SkinPoint size)
{
    if (dest.isNull() || src.isNull())
        return;
    // In 64 bits: positions come from skin files.
    const auto clip = [](std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::clamp(v, lo, hi); };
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
    // A source the size of the destination shares its coordinates; any other is placed at the
    // rectangle's top-left.
    if (src.size() == dest.size()) {
        CopyRect(dest, src, rect);
        return;
    }
    // From the source's top-left corner, as CopyKeyed places it.
    const int left = std::max(rect.Left, 0);
    const int top = std::max(rect.Top, 0);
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
    // Packed colours never exceed 0xFFFFFF, so a larger key matches nothing and, without a mask,
    // every pixel copies.
    if (mask == nullptr && keyColour > 0xFFFFFF) {
        // No pixel can be the key: the rows go over whole.
        CopyUnkeyed(dest, src, rect);
        return;
    }
    // The same placement rule as CopyUnkeyed for the source; a mask of another size is read from
    // maskOrigin plus the offset into the rectangle.
    const bool srcAligned = src.size() == dest.size();
    const bool maskAligned = mask != nullptr && mask->size() == dest.size();
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, dest.height()); ++y) {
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
            // With a mask, the mask's pixel, not the source's, is tested against the key; a pixel
            // outside the mask is left uncopied.
            if (maskRow != nullptr) {
                const int mx = maskAligned ? x : maskOrigin.X + (x - rect.Left);
                if (mx < 0 || mx >= maskWidth)
                    continue;
                key = ColourOfBytes(maskRow + 3 * mx);
            }
            if (key == keyColour)
                continue;
            std::copy_n(pixel, 3, out + 3 * x);
        }
    }
}

// Cells are scale by scale mask pixels, opaque when any pixel differs from `transparent`; runs are
// right-exclusive, one cell row high, in cell coordinates. Width 5 at scale 2 gives 3 cells, the
// last one column wide.
std::vector<SkinRect> OpaqueRuns(const QImage& mask, SkinColour transparent, int scale)
{
    std::vector<SkinRect> runs;
    if (mask.isNull() || scale < 1)
        return runs;
    const int maskWidth = mask.width();
    const int maskHeight = mask.height();
    const int width = (maskWidth + scale - 1) / scale;
    const int height = (maskHeight + scale - 1) / scale;
    // Per row of cells: whether any mask pixel in each cell is opaque.
    std::vector<std::uint8_t> opaque(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(opaque.begin(), opaque.end(), std::uint8_t{0});
        for (int my = y * scale; my < std::min((y + 1) * scale, maskHeight); ++my) {
            const std::uint8_t* row = mask.constScanLine(my);
            for (int mx = 0; mx < maskWidth; ++mx) {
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

// Unlike the image form, nullopt marks a failed read, while a scale below 1 gives an empty list.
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
            // top is a multiple of scale, so top / scale is exactly the band's first cell row.
            run.Top += top / scale;
            run.Bottom += top / scale;
            runs.push_back(run);
        }
    }
    return runs;
}

} // namespace halcyrix
