#include "skin/bitmap_file.h"

#include "platform/file_io.h"
#include "platform/unique_fd.h"
#include "skin/jpeg_decoder.h"
#include "skin/pixel_copy.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halcyrix {

namespace {

// Larger files than this are no skin picture.
constexpr std::size_t kMaxImageFileBytes = 256u * 1024 * 1024;
// Parts of a bitmap file are read through a buffer of this many bytes.
constexpr std::int64_t kBandBytes = 64 * 1024;
static_assert(kBandBytes >= 3 * std::int64_t{kMaxImageSide} + 3, "a band holds at least one row");

bool EndsWith(const QString& text, const char* suffix)
{
    return text.endsWith(QLatin1String(suffix), Qt::CaseSensitive);
}

std::uint32_t U32At(std::span<const std::uint8_t> d, std::size_t at)
{
    return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8
        | static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// The skins' own kind of bitmap: uncompressed 24 bits, stored blue, green,
// red as the skin's pixels are, so its rows go straight into the image:
// several times faster than the general reader and without a converted copy.
constexpr std::size_t kBitmapHeaders = 54;

struct Bitmap24Layout {
    std::int64_t width, height, stride, offset;
    bool bottomUp;

    // Where row y of the image is in the file.
    std::int64_t RowAt(std::int64_t y) const { return offset + (bottomUp ? height - 1 - y : y) * stride; }
    std::int64_t End() const { return offset + stride * height; }
};

// The layout of a 24-bit bitmap from its headers; nullopt for any other kind,
// which the general reader then takes.
std::optional<Bitmap24Layout> LayoutOf24(std::span<const std::uint8_t> d, std::int64_t maxPixels)
{
    if (d.size() < kBitmapHeaders || d[0] != 'B' || d[1] != 'M' || U32At(d, 14) < 40
        || (U32At(d, 26) & 0xFFFF) != 1 || (U32At(d, 26) >> 16) != 24 || U32At(d, 30) != 0)
        return std::nullopt;
    const std::int64_t width = static_cast<std::int32_t>(U32At(d, 18));
    const std::int64_t signedHeight = static_cast<std::int32_t>(U32At(d, 22));
    const std::int64_t height = signedHeight < 0 ? -signedHeight : signedHeight;
    const std::int64_t offset = U32At(d, 10);
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide || width * height > maxPixels
        || offset < static_cast<std::int64_t>(kBitmapHeaders))
        return std::nullopt;
    return Bitmap24Layout{width, height, (width * 3 + 3) & ~std::int64_t{3}, offset, signedHeight > 0};
}

QImage DecodeBitmap24(std::span<const std::uint8_t> d, std::int64_t maxPixels)
{
    const auto layout = LayoutOf24(d, maxPixels);
    if (!layout || layout->End() > static_cast<std::int64_t>(d.size()))
        return {};
    QImage image(static_cast<int>(layout->width), static_cast<int>(layout->height), kSkinFormat);
    if (image.isNull())
        return {};
    for (std::int64_t y = 0; y < layout->height; ++y)
        std::copy_n(d.data() + layout->RowAt(y), 3 * layout->width, image.scanLine(static_cast<int>(y)));
    return image;
}

// Reads `size` bytes at `offset`, however many calls the kernel needs.
bool ReadFully(int fd, std::uint8_t* into, std::int64_t size, std::int64_t offset)
{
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
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::array<std::uint8_t, kBitmapHeaders> headers{};
    if (::pread(fd.get(), headers.data(), headers.size(), 0) != static_cast<ssize_t>(headers.size()))
        return std::nullopt;
    const auto layout = LayoutOf24(headers, maxPixels);
    if (!layout || layout->End() > st.st_size)
        return std::nullopt;
    return std::pair{std::move(fd), *layout};
}

} // namespace

std::optional<BitmapFile> BitmapFile::Open(const QString& path, std::int64_t maxPixels)
{
    auto opened = OpenBitmap24(path.toStdString(), std::min(maxPixels, kMaxImagePixels));
    if (!opened)
        return std::nullopt;
    auto& [fd, layout] = *opened;
    return BitmapFile(std::move(fd), QSize(static_cast<int>(layout.width), static_cast<int>(layout.height)),
                      layout.stride, layout.offset, layout.bottomUp);
}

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
    const int bandRows = static_cast<int>(kBandBytes / stride_);
    for (int top = area.Top; top < area.Bottom; top += bandRows) {
        const int bottom = std::min(top + bandRows, area.Bottom);
        // The band's rows lie together in the file, bottom row first when
        // the file is stored bottom-up.
        const std::int64_t first = std::min(layout.RowAt(top), layout.RowAt(bottom - 1));
        if (!ReadFully(fd_.get(), band.data(), (bottom - top) * stride_, first))
            return {};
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
    const auto file = BitmapFile::Open(path, maxPixels);
    if (!file)
        return std::nullopt;
    QImage image = file->Read({0, 0, file->Size().width(), file->Size().height()});
    if (image.isNull())
        return std::nullopt;
    return image;
}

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
    return image.convertToFormat(kSkinFormat);
}

} // namespace

QImage DecodeSkinImage(std::span<const std::uint8_t> data, bool jpeg, std::int64_t maxPixels)
{
    QImage image = jpeg ? DecodeJpeg(data, maxPixels) : DecodeBitmap(data, maxPixels);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    return image;
}

QImage LoadSkinImage(const QString& path, PixelBudget* budget)
{
    if (path.isEmpty())
        return {};
    const std::int64_t allowed = budget == nullptr ? kMaxImagePixels : std::min(kMaxImagePixels, budget->Left());
    const bool jpeg = EndsWith(path, ".jpg") || EndsWith(path, ".jpeg");
    QImage image;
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

bool SkinImageLoads(const QString& path)
{
    if (path.isEmpty())
        return false;
    const bool jpeg = EndsWith(path, ".jpg") || EndsWith(path, ".jpeg");
    return (!jpeg && OpenBitmap24(path.toStdString(), kMaxImagePixels)) || !LoadSkinImage(path).isNull();
}

QImage LoadImagePart(const QString& path, const SkinRect& rect, PixelBudget* budget)
{
    if (rect.Empty())
        return {};
    return TopLeftPart(LoadSkinImage(path, budget), QSize(rect.Width(), rect.Height()));
}

} // namespace halcyrix
