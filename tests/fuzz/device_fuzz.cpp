/*
 * Three fuzz entry points push arbitrary bytes through the device side of the program. FuzzFrames
 * splits the bytes into frames, parses the report descriptor carried by Hello frames and
 * re-encodes each frame to take it apart again. FuzzInputReports builds a program state and a
 * device link on an in-process controller, reads its setup from the first byte and feeds the rest
 * as fixed-size input reports, firing the battery and resend timers when a report asks.
 * FuzzFirmware hands the bytes to the simulated mouse firmware in 7-byte output reports.
 */
#include "fuzz/device_fuzz.h"

#include "fuzz/fuzz_application.h"

#include "device/device_link.h"
#include "hid/virtual_device_protocol.h"
#include "state/app_state.h"
#include "state/cpi_level_reports.h"
#include "virtualmouse/in_process_hid_controller.h"
#include "virtualmouse/mouse_firmware.h"

#include <QCoreApplication>

namespace halcyrix::test {

void FuzzFrames(std::span<const std::uint8_t> bytes)
{
    QByteArray buffer(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    bool broken = false;
    // TakeFrame removes each whole frame from the front of the buffer; the loop ends when no whole
    // frame is left, and broken marks input it cannot frame.
    while (auto frame = TakeFrame(buffer, broken)) {
        // The first 4 payload bytes are skipped; a Hello payload shorter than 4 bytes is never
        // parsed.
        if (frame->type == FrameType::Hello && frame->payload.size() >= 4) {
            const QByteArray descriptor = frame->payload.mid(4);
            ParseReportDescriptor(std::span(reinterpret_cast<const std::uint8_t*>(descriptor.data()),
                                            static_cast<std::size_t>(descriptor.size())));
        }
        // What the other end would send back goes through the same framing.
        QByteArray echoed = EncodeFrame(frame->type, frame->payload);
        bool echoBroken = false;
        TakeFrame(echoed, echoBroken);
    }
}

void FuzzInputReports(std::span<const std::uint8_t> bytes)
{
    EnsureFuzzApplication();
    if (bytes.empty())
        return;
    // The program's CPI handling writes currentDpi.ini: into a folder that
    // does not exist, so that every write fails fast.
    AppState state;
    state.Folders = {"/nonexistent-halcyrix-fuzz", "/nonexistent-halcyrix-fuzz"};
    // The first byte sets up the run: bit 0 marks profiles busy, the value mod 5 picks profile 0
    // to 4, and bit 1 sends a command first; 0x07, for example, gives busy, profile 2 and a
    // command.
    state.Profiles.ProfileBusy = (bytes[0] & 1) != 0;
    state.Settings.CurrentProfile = bytes[0] % 5;
    InProcessHidController controller;
    DeviceLink device(controller, {}, {}, AppliedProfileOf(state), {1000, 1});
    device.SetCpiLevelTaker([&state](std::uint8_t level) { TakeReportedCpiLevel(state, level); });
    device.Start();
    controller.Plug(DefaultVid, DefaultPid).DropAcknowledgements(-1);
    if ((bytes[0] & 2) != 0)  // a command waiting for its echo
        device.Channel().Send({static_cast<std::uint8_t>(bytes[0] & 0xF0 ? 0x31 : 0xB2), 0, 0, 0, 0, 0}, [](SendResult) {});
    bytes = bytes.subspan(1);
    // Bytes after the last whole report are ignored: with 20 bytes and a report size of 8, two
    // reports are fed and 4 bytes dropped.
    for (std::size_t at = 0; at + kInputReportDataSize <= bytes.size(); at += kInputReportDataSize) {
        std::array<std::uint8_t, kInputReportDataSize> report{};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kInputReportDataSize, report.begin());
        device.Channel().HandleInputReport(report);
        // A report whose byte 4 has its low four bits set fires the battery timer, one with its
        // high four bits set fires the resend timer.
        if ((report[4] & 0x0F) == 0x0F)
            device.Battery().TimerBatteryChargerTimer();
        if ((report[4] & 0xF0) == 0xF0)
            device.Writer().TimerDeviceResendTimer();
    }
}

void FuzzFirmware(std::span<const std::uint8_t> bytes)
{
    MouseFirmware firmware;
    constexpr std::size_t kReportSize = 7;
    for (std::size_t at = 0; at < bytes.size(); at += kReportSize) {
        // The last chunk can be shorter than 7 bytes but is never empty, so report[0] always
        // exists.
        const auto report = bytes.subspan(at, std::min(kReportSize, bytes.size() - at));
        firmware.HandleOutputReport(report);
        if ((report[0] & 0x3F) == 0x3F)
            firmware.PressCpiButton();
    }
}

} // namespace halcyrix::test
