/*
 * Explains why a skin cannot be drawn. SkinProblem checks that the folder exists, reads the
 * definition file within a size cap, requires a Normal look and then tries to load each named look
 * in turn. For the first look that fails, ImageProblem reads that file again and PictureProblem
 * reports either the size its header claims against the skin limits, or that it cannot be decoded.
 * An empty string means every check passed.
 */
#include "skin/skin_check.h"

#include "platform/file_io.h"
#include "skin/bitmap_file.h"
#include "skin/skin_definition.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace halcyrix {

namespace {

// Definition files are a few kilobytes.
constexpr std::size_t kMaxDefinitionBytes = 1024 * 1024;
// Only the header is looked at, to say why a picture was refused.
constexpr std::size_t kMaxProbedBytes = 256u * 1024 * 1024;

// Reads four bytes from `at` as a little-endian signed 32-bit integer, so 0x10 0x00 0x00 0x00
// gives 16; the caller must make sure that `at + 3` is in range.
std::int32_t I32At(std::span<const std::uint8_t> d, std::size_t at)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8
                                     | static_cast<std::uint32_t>(d[at + 2]) << 16
                                     | static_cast<std::uint32_t>(d[at + 3]) << 24);
}

// The size a picture's header claims, whether or not the rest can be decoded.
QSize HeaderSize(std::span<const std::uint8_t> bytes)
{
    // A bitmap keeps its width at offset 18 and its height at offset 22, and 26 bytes cover both.
    // A negative height (a top-down bitmap) still claims its absolute size, clamped because the
    // absolute value of INT32_MIN does not fit in an int.
    if (bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M') {
        const std::int64_t height = I32At(bytes, 22);
        return {I32At(bytes, 18), static_cast<int>(std::min<std::int64_t>(std::abs(height), INT32_MAX))};
    }
    // Other formats are probed by QImageReader over the bytes, wrapped without a copy; a header it
    // does not recognise gives an invalid size.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// Why the picture `file` gives no image: it cannot be read, it is larger
// than a skin picture may be, or it is no picture the engine decodes.
std::string ImageProblem(const std::filesystem::path& file)
{
    // The probe cap is far above the cap for definition files, so an oversized picture can still
    // be read and its header reported.
    const FileRead read = ReadDataFile(file, kMaxProbedBytes);
    if (!read.Ok())
        return DescribeProblem(read, kMaxProbedBytes);
    return PictureProblem(read.Bytes);
}

} // namespace

std::string PictureProblem(std::span<const std::uint8_t> bytes)
{
    const QSize size = HeaderSize(bytes);
    // Only a valid claimed size over a side limit or the total limit counts as too large; the
    // product is taken in 64 bits, so a claim such as 20000 x 20000 (400,000,000) cannot overflow.
    if (size.isValid() && (size.width() > kMaxImageSide || size.height() > kMaxImageSide
                           || std::int64_t{size.width()} * size.height() > kMaxImagePixels))
        return "is " + std::to_string(size.width()) + " x " + std::to_string(size.height())
            + " pixels, larger than a skin picture may be (" + std::to_string(kMaxImageSide) + " on a side, "
            + std::to_string(kMaxImagePixels) + " in all)";
    // Anything else is called undecodable, including a picture small enough whose data still fails
    // to decode.
    return "is no picture the skin engine can decode (a 24-bit or other Windows bitmap, or a JPEG)";
}

std::string SkinProblem(const QString& folder, const QString& fileName)
{
    // With an error_code, is_directory returns false instead of throwing when the path cannot be
    // examined.
    const std::filesystem::path dir = folder.toStdString();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return "the skin folder " + dir.string() + " does not exist";
    const std::filesystem::path file = dir / fileName.toStdString();
    const FileRead read = ReadDataFile(file, kMaxDefinitionBytes);
    if (!read.Ok())
        return "the skin file " + file.string() + " " + DescribeProblem(read, kMaxDefinitionBytes);
    // The first read only establishes that the file can be read within the cap; the definition
    // itself is parsed from the path.
    const SkinDefinition d = ReadSkinDefinition(file);
    if (d.Normal.empty())
        return "the skin file " + file.string() + " names no Normal look";
    // The looks are checked in this order, so the first failing one is the one reported; an empty
    // name means the look is absent and is skipped.
    const std::pair<const char*, const std::string*> looks[] = {
        {"Normal", &d.Normal}, {"Over", &d.Over}, {"Down", &d.Down}, {"Disable", &d.Disable}, {"Mask", &d.Mask}};
    for (const auto& [key, name] : looks) {
        // The load path is joined by plain string concatenation, so it relies on `folder` ending
        // in a separator, while the message uses filesystem joining.
        if (!name->empty() && LoadSkinImage(folder + QString::fromStdString(*name)).isNull())
            return "the " + std::string(key) + " look " + (dir / *name).string() + " of " + file.string()
                + " cannot be loaded: it " + ImageProblem(dir / *name);
    }
    return {};
}

} // namespace halcyrix
