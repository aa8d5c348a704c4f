#include "fuzz/fuzz_seeds.h"

#include "device/profile_commands.h"
#include "device/receiver_identity.h"
#include "hid/virtual_device_protocol.h"
#include "instance/instance_protocol.h"
#include "instance/mouse_status.h"
#include "macros/macro_library.h"
#include "profiles/factory_profile.h"
#include "virtualmouse/mouse_firmware.h"

#include <string_view>

namespace halcyrix::test {

namespace {

std::vector<std::uint8_t> Seed(std::uint8_t selector, std::string_view body)
{
    std::vector<std::uint8_t> bytes(body.size() + 1);
    bytes[0] = selector;
    std::copy(body.begin(), body.end(), bytes.begin() + 1);
    return bytes;
}

// A status request's echo and two records, as a follower reads them.
QByteArray StatusAnswer()
{
    const MouseStatus first{true, -1, false, false, 0, "Default1", 1, 1600, false};
    const MouseStatus second{true, 41, false, true, 2, "射击 Game", 3, 5000, true};
    return InstanceWord(kInstanceStatusMessage) + EncodeStatusRecord(first) + EncodeStatusRecord(second);
}

std::vector<std::uint8_t> Seed(std::uint8_t selector, const QByteArray& body)
{
    return Seed(selector, std::string_view(body.data(), static_cast<std::size_t>(body.size())));
}

// A profile whose name fills all 21 units and ends in half a character, as
// older writers left them; its checksum is right, so the loader repairs it.
QByteArray ProfileWithHalfCharacterName()
{
    ProfileRecord profile = FactoryProfile(0);
    for (std::size_t i = 0; i < 21; ++i)
        profile.ProfileName.setUnit(i, i == 19 ? char16_t{0xD83D} : u'x');
    profile.Checksum = ProfileChecksum(profile);
    const auto bytes = BytesOf(profile);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A macro library of one macro whose 15-unit name ends in a high surrogate.
QByteArray LibraryWithHalfCharacterName()
{
    MacroLibraryImage image{};
    image.MacroCount = 1;
    image.Entries[0] = NewMacroSlot();
    for (std::size_t i = 0; i < 15; ++i)
        image.Entries[0].Head.MacroName.setUnit(i, i == 14 ? char16_t{0xD83D} : u'm');
    image.Checksum = MacroLibraryChecksum(image);
    return QByteArray(reinterpret_cast<const char*>(&image), static_cast<qsizetype>(sizeof image));
}

QByteArray Frames()
{
    return EncodeHello(DefaultVid, DefaultPid, ReceiverReportDescriptor()) + EncodeFrame(FrameType::Denied)
        + EncodeFrame(FrameType::Freed) + EncodeFrame(FrameType::Accepted)
        + EncodeFrame(FrameType::Input, QByteArray("\x05u\xE6\0\0\0", 6)) + EncodeFrame(FrameType::Write, QByteArray(7, '\x31'));
}

QByteArray InputReports()
{
    // Flags (a command outstanding), then battery, charging, finished, a CPI
    // level, a confirmation and an echo, five bytes each.
    return QByteArray("\x02", 1) + QByteArray("u\xE6\0\0\0u\0\0\0\x0Fu\xFF\0\0\0v\x03\0\0\xF0" "b\0\0\0\0\xB2\0\0\0\0", 30);
}

QByteArray FirmwareReports()
{
    QByteArray reports;
    const ProfileRecord profile = FactoryProfile(0);
    for (int button = 0; button < kButtonCount; ++button) {
        for (const DeviceCommand& c : ButtonCommands(profile.Buttons[static_cast<std::size_t>(button)].Template, button)) {
            reports.append(static_cast<char>(kCommandReportId));
            reports.append(reinterpret_cast<const char*>(c.data()), static_cast<qsizetype>(c.size()));
        }
    }
    return reports;
}

// A Windows icon file with one 1 x 1 picture of 32 bits: the directory, its
// entry, the picture's header (twice its height, for the mask), the pixel
// and the mask's padded row.
QByteArray OnePixelIcon()
{
    return QByteArray("\0\0\x01\0\x01\0"
                      "\x01\x01\0\0\x01\0\x20\0\x30\0\0\0\x16\0\0\0"
                      "\x28\0\0\0\x01\0\0\0\x02\0\0\0\x01\0\x20\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
                      "\xFF\0\0\xFF"
                      "\0\0\0\0",
                      70);
}

// A 24-bit bitmap of 3 x 2 pixels, bottom row first, each row padded to 12 bytes.
QByteArray SmallBitmap()
{
    QByteArray bytes("BM\x4E\0\0\0\0\0\0\0\x36\0\0\0"
                     "\x28\0\0\0\x03\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x18\0\0\0"
                     "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
                     54);
    bytes.append(QByteArray("\xFF\xFF\xFF\0\0\0\x10\x20\x30\0\0\0", 12));
    bytes.append(QByteArray("\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0", 12));
    return bytes;
}

} // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FuzzSeeds()
{
    using namespace std::string_view_literals;
    return {
        {"profile-half-character-name", Seed(0, ProfileWithHalfCharacterName())},
        {"macros-half-character-name", Seed(1, LibraryWithHalfCharacterName())},
        {"frames", Seed(7, Frames())},
        {"input-reports", Seed(8, InputReports())},
        {"firmware", Seed(9, FirmwareReports())},
        {"ini-writer", Seed(10, "; kept\n[Setting]\nVID=3A7C\r\nLanguage=1\n[Other]\nx\0Setting\0Language\0002"sv)},
        {"skin-surface",
         Seed(11, "[SCREEN]\nNormal=n.bmp\nOver=o.bmp\nDown=d.bmp\nDisable=x.bmp\nMask=m.bmp\nStartPosi=1,1\n"
                  "[BUTTONPOS]\n1=Btn,2,2,20,10\n2=Ring,0,0,60,44,30,22,20,8,10,22,50,22\n3=Spin,30,2,30,12\n"
                  "4=Slide,2,30,58,8\n5=Level,2,40,58,6\n6=Label,30,16,30,12\n"sv)},
        {"apply-seconds", Seed(12, "15"sv)},
        {"use-profile", Seed(12, "2"sv)},
        {"instance-message", Seed(13, "\x71\x04\0\0CLAHXIRY"sv)},
        // A show request with the launcher's token, and a use request for profile 2.
        {"instance-show-token", Seed(13, "\x71\x04\0\0CLAHXIRY\x1A\0kwin-4711-1_TIME1234567890"sv)},
        {"instance-use", Seed(13, "\x72\x04\0\0CLAHXIRY\x01\0002"sv)},
        // A use answer: not confirmed, the factory profile.
        {"instance-use-answer", Seed(13, "\x06\0\x02"sv)},
        {"instance-status-follow", Seed(13, "\x73\x04\0\0CLAHXIRY\x06\0follow"sv)},
        {"instance-status-records", Seed(13, StatusAnswer())},
        // GNOME Shell's token: the menu entry's name with its spaces, and one translated.
        {"instance-show-gnome-token",
         Seed(13, "\x71\x04\0\0CLAHXIRY\x3F\0gnome-shell/HALCYRIX Wireless Gaming Mouse/9962-3-vm_TIME830072"sv)},
        {"instance-show-translated-token",
         Seed(13, "\x71\x04\0\0CLAHXIRY\x1F\0gnome-shell/\xE6\x97\xA0\xE7\xBA\xBF\xE9\xBC\xA0/1-2_TIME5"sv)},
        {"tray-icon", Seed(14, OnePixelIcon())},
        // pid 4242 as an int, the class as a string, the desktop file name as bytes.
        {"kwin-call", Seed(16, "\0\x92\x10\0\0\xFF\x04" "first-game\xFF\x05" "org.example.FirstGame"sv)},
        // Window 1 added, app id of 10, activated, done; window 2 likewise; 1 removed.
        {"toplevel-events", Seed(17, "\0\1\0\1\1\x0A\2\1\x09\3\1\0\0\2\0\1\2\x05\2\2\x09\3\2\0\4\1\0"sv)},
        {"skin-bitmap-file", Seed(18, SmallBitmap())},
        {"skin-picture-header", Seed(15, "BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x20\x4E\0\0\x20\x4E\0\0\x01\0\x18\0"sv)},
    };
}

} // namespace halcyrix::test
