#include "fuzz/loaders_fuzz_entry.h"

#include "fuzz/device_fuzz.h"
#include "fuzz/focus_fuzz.h"
#include "fuzz/skin_fuzz.h"
#include "instance/mouse_status.h"
#include "instance/single_instance.h"
#include "shell/tray_icon.h"
#include "mousectl/commands.h"
#include "platform/ini_edit.h"

#include "hid/hid_report_descriptor.h"
#include "macros/key_table.h"
#include "macros/macro_library.h"
#include "mousectl/describe.h"
#include "mousectl/status_text.h"
#include "platform/ini_file.h"
#include "platform/utf8.h"
#include "profiles/profile_record.h"
#include "skin/look_parts.h"
#include "skin/bitmap_file.h"
#include "skin/pixel_copy.h"
#include "skin/window_mask.h"
#include "skin/skin_check.h"
#include "skin/skin_definition.h"
#include "state/settings_keys.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace halcyrix::test {

namespace {

void RepairChecksum(std::vector<std::uint8_t>& image)
{
    if (image.size() < 2)
        return;
    const std::uint16_t sum = AdditiveChecksum(std::span(image).first(image.size() - 2));
    image[image.size() - 2] = static_cast<std::uint8_t>(sum & 0xFF);
    image[image.size() - 1] = static_cast<std::uint8_t>(sum >> 8);
}

void FuzzProfile(std::vector<std::uint8_t> bytes, bool repair)
{
    if (repair && bytes.size() == kProfileRecordSize)
        RepairChecksum(bytes);
    if (const auto record = ParseProfileImage(bytes)) {
        volatile std::size_t sink = DescribeProfile(*record).size();
        (void)sink;
    }
}

void FuzzMacros(std::vector<std::uint8_t> bytes, bool repair)
{
    if (repair && bytes.size() == kMacroLibrarySize)
        RepairChecksum(bytes);
    if (const auto image = ParseMacroLibraryImage(bytes)) {
        volatile std::size_t sink = DescribeMacroLibrary(*image).size();
        (void)sink;
    }
}

void FuzzIni(std::string_view text)
{
    IniFile ini = IniFile::FromText(text);
    for (const char* key : {"VID", "PID", "CurrentProfile", "Language", "DPI", "WWW"}) {
        const std::string value = ini.ReadString("Setting", key);
        ParseDecimal(value);
        ParseHexDigits(value);
        ToUtf16(value);
    }
    ini.WriteString("Setting", "DPI", "3");  // in memory only: no path
}

// The INI writer: text, section, key and value separated by NUL bytes.
void FuzzIniWriter(std::string_view bytes)
{
    std::string_view parts[4];
    for (std::string_view& part : parts) {
        const std::size_t end = bytes.find('\0');
        part = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    }
    const std::string text = SetIniKey(parts[0], parts[1], parts[2], parts[3]);
    // Whatever the text was, the key now reads as written when it could be.
    const IniFile ini = IniFile::FromText(text);
    volatile std::size_t sink = ini.ReadString(parts[1], parts[2]).size();
    (void)sink;
}

// The records that answer a status request, one after another as the
// sender reads them, and what the command prints of each.
void FuzzStatusRecords(QByteArrayView bytes)
{
    for (int size = StatusRecordSize(bytes); size > 0; size = StatusRecordSize(bytes)) {
        if (const auto status = ParseStatusRecord(bytes.first(size))) {
            if (ParseStatusRecord(EncodeStatusRecord(*status)) != status)  // what a copy would send of it
                std::abort();
            const std::string json = StatusJson(status, StatusSource::RunningProgram);
            if (!QJsonDocument::fromJson(QByteArray::fromStdString(json)).isObject())
                std::abort();
            volatile std::size_t sink = StatusLine(status, StatusSource::Receiver).size();
            (void)sink;
        }
        bytes = bytes.sliced(size);
    }
}

// A request as the running copy reads it, and the bytes a use or status
// request's sender reads back.
void FuzzInstanceRequest(const QByteArray& bytes)
{
    FuzzStatusRecords(bytes);
    FuzzStatusRecords(QByteArrayView(bytes).sliced(std::min<qsizetype>(4, bytes.size())));  // after an echo
    if (InstanceRequestComplete(bytes)) {
        if (const auto request = ParseInstanceRequest(bytes)) {
            // What was taken is what a sender would have written.
            if (EncodeInstanceRequest(*request) != bytes)
                std::abort();
        }
    }
    // The answer, whole as the running copy sends it, or its first byte as older copies do.
    ParseUseAnswer(bytes.left(1));
    const QByteArray answer = bytes.left(kUseAnswerSize);
    if (const auto parsed = ParseUseAnswer(answer); parsed && answer.size() == kUseAnswerSize) {
        if (EncodeUseAnswer(*parsed) != answer)  // what was taken is what a copy would have sent
            std::abort();
    }
}

// A skin bitmap read as the looks and the window's mask are: held open, its
// rows read a rectangle or a band at a time.
void FuzzBitmapFile(std::span<const std::uint8_t> bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("look.bmp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    file.close();
    for (const int scale : {1, 2}) {
        if (const auto mask = BitmapFile::Open(path, kMaxSkinPixels))
            OpaqueRuns(*mask, 0xFFFFFF, scale);
    }
    if (auto look = BitmapFile::Open(path, kMaxSkinPixels)) {
        const QSize size = look->Size();
        LookParts parts(std::move(*look), {{0, 0, 2, 2}, {1, 1, size.width(), size.height()}, {-3, -3, 4, 40}});
        QImage dest(size, kSkinFormat);
        parts.CopyTo(dest, {0, 0, size.width(), size.height()});
        parts.PixelAt(size.width() - 1, size.height() - 1);
        parts.Paste(dest, {1, 0}, {size.width(), size.height()});
    }
}

} // namespace

void FuzzLoaders(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const std::uint8_t selector = data[0];
    const bool repair = (selector & 0x80) != 0;
    std::vector<std::uint8_t> rest(data + 1, data + size);
    const int loader = (selector & 0x7F) % 19;
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    switch (loader) {
    case 0:
        FuzzProfile(std::move(rest), repair);
        break;
    case 1:
        FuzzMacros(std::move(rest), repair);
        break;
    case 2:
        FuzzIni(text);
        break;
    case 3:
        ParseReportDescriptor(rest);
        break;
    case 4:
        ParseSkinDefinition(text);
        break;
    case 5:
    case 6:
        DecodeSkinImage(rest, loader == 6);  // 5: Windows bitmap, 6: JPEG
        break;
    case 7:
        FuzzFrames(rest);
        break;
    case 8:
        FuzzInputReports(rest);
        break;
    case 9:
        FuzzFirmware(rest);
        break;
    case 10:
        FuzzIniWriter(text);
        break;
    case 11:
        FuzzSkinSurface(rest);
        break;
    case 12:
        ParseApplySeconds(text);
        ParseUseArguments({text});
        break;
    case 13:
        FuzzInstanceRequest(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
        break;
    case 14:
        IconOfBytes(rest);
        break;
    case 15:
        PictureProblem(rest);
        break;
    case 16:
        FuzzKWinCall(rest);
        break;
    case 18:
        FuzzBitmapFile(rest);
        break;
    default:
        FuzzToplevelEvents(rest);
        break;
    }
}

} // namespace halcyrix::test
