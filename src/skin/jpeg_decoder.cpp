#include "skin/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace halcyrix {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// jump back to the decoder instead of letting the library end the process.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

extern "C" void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

extern "C" void OnJpegMessage(j_common_ptr) {}

// Everything with a destructor lives outside the setjmp frame.
bool Decode(jpeg_decompress_struct& info, ErrorManager& errors, std::span<const std::uint8_t> data,
            std::int64_t maxPixels, QImage& out)
{
    if (setjmp(errors.escape) != 0)
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxImageSide
        || info.image_height > kMaxImageSide
        || std::int64_t{info.image_width} * std::int64_t{info.image_height} > maxPixels)
        return false;
    // Straight into the skin's pixel order: no converted copy.
    info.out_color_space = JCS_EXT_BGR;
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    jpeg_start_decompress(&info);
    if (info.output_components != 3)
        return false;
    out = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_BGR888);
    if (out.isNull())
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

QImage DecodeJpeg(std::span<const std::uint8_t> data, std::int64_t maxPixels)
{
    if (data.empty())
        return {};
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.output_message = OnJpegMessage;
    QImage image;
    const bool ok = Decode(info, errors, data, maxPixels, image);
    jpeg_destroy_decompress(&info);
    if (!ok)
        return {};
    return image;
}

} // namespace halcyrix
