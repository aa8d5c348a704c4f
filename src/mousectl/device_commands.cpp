/*
 * Runs the tool's device commands: listing HID devices, writing a profile file to the mouse and
 * waiting for its confirmation, and watching the mouse's reports. Each command reads the program's
 * settings through ReadOnlyState and builds a ReceiverLink or DeviceLink from them. Apply and
 * watch then run a Qt event loop whose callbacks print what arrives. TellApplied turns the end of
 * an apply's wait into messages and an exit status.
 */
#include "mousectl/commands.h"

#include "mousectl/no_receiver.h"

#include "device/confirmed_write.h"
#include "device/device_link.h"
#include "platform/file_io.h"
#include "state/app_state.h"
#include "state/settings_keys.h"

#include <QCoreApplication>

#include <optional>
#include <ostream>

namespace halcyrix {

namespace {

// The settings as the program would read them, without writing anything.
AppState ReadOnlyState()
{
    AppState state;
    state.Folders = ResolveDataFolders(ExecutableFolder());
    state.Settings = LoadConfiguration(state.Folders, ConfigAccess::ReadOnly).Settings;
    return state;
}

std::string Hex4(unsigned value) { return FormatNumber(static_cast<int>(value), NumberFormat::Hex); }

// What `apply` says of how its write ended (nullopt: a signal ended the
// wait, `written`: after the write itself); the exit status.
int TellApplied(const std::optional<ConfirmedWrite>& end, bool written, int timeoutSeconds, std::ostream& out,
                std::ostream& err)
{
    // Only a confirmed end returns 0; a missing end means the loop stopped before WriteAndConfirm
    // reported, as on a signal.
    if (end && end->End == ConfirmedWriteEnd::Confirmed) {
        out << "the mouse confirmed the profile\n";
        return 0;
    }
    err << "halcyrix-mousectl: ";
    // `written` picks the phase: false while the profile is still being sent, true once the send
    // was acknowledged and the wait began.
    if (!end || end->Result == SendResult::Quitting) {
        err << "interrupted while " << (written ? "waiting for the mouse to confirm" : "writing the profile") << "\n";
        return 1;
    }
    // A timeout returns without a send result; every other end is followed by a colon and the
    // result's description.
    switch (end->End) {
    case ConfirmedWriteEnd::TimedOut:
        err << "no confirmation within " << timeoutSeconds << " s\n";
        return 1;
    case ConfirmedWriteEnd::WriteFailed:
        err << "writing the profile failed";
        break;
    case ConfirmedWriteEnd::PassFailed:
        err << (end->Final ? "sending the report rate failed" : "resending mode and CPI levels failed");
        break;
    case ConfirmedWriteEnd::Unplugged:
    case ConfirmedWriteEnd::Confirmed:  // told above
        err << "the write stopped";
        break;
    }
    err << ": " << DescribeSendResult(end->Result) << "\n";
    return 1;
}

} // namespace

std::optional<int> ParseApplySeconds(std::string_view text)
{
    // An hour is far longer than any confirmation takes, and safe to turn
    // into milliseconds.
    const auto seconds = ParseDecimal(text);
    // 0, 3601 and text that is not a decimal number all give nullopt.
    if (!seconds || *seconds < 1 || *seconds > kMaxApplySeconds)
        return std::nullopt;
    return seconds;
}

int RunList(HidController& controller, std::ostream& out)
{
    const AppState state = ReadOnlyState();
    const ReceiverLink link(controller, ReceiverIdentityOf(state.Settings));
    int count = 0;
    // Counts every device visited and always returns true so the walk goes on; an empty walk
    // prints no HID devices.
    controller.Enumerate([&](HidDevice& device) {
        ++count;
        const HidCapabilities& caps = device.Capabilities();
        out << device.Location() << "  " << Hex4(device.VendorId()) << ":" << Hex4(device.ProductId())
            << "  usage " << Hex4(caps.UsagePage) << ":" << Hex4(caps.Usage) << "  reports in "
            << caps.InputReportLength << " out " << caps.OutputReportLength << " feature " << caps.FeatureReportLength;
        if (link.IsReceiver(device)) {
            out << "  receiver";
            if (device.CheckedOut()) {
                out << " (held)";
            } else if (HidDevice* taken = controller.CheckOut([&](const HidDevice& d) { return &d == &device; })) {
                controller.CheckIn(taken);
                out << " (can be opened)";
            } else {
                const std::string why = device.OpenProblem();
                out << " (cannot be opened" << (why.empty() ? "" : ": " + why) << ")";
            }
        }
        out << "\n";
        return true;
    });
    if (count == 0)
        out << "no HID devices\n";
    // Exits 0 even with no devices or no receiver: list reports, it requires nothing.
    return 0;
}

int RunApply(HidController& controller, const std::filesystem::path& file, int timeoutSeconds, std::ostream& out,
             std::ostream& err)
{
    // Reads at most one byte more than a profile, so a longer file yields more bytes than a
    // profile instead of being cut down to one.
    const auto bytes = ReadFileLimited(file, kProfileRecordSize + 1);
    const auto record = bytes ? ParseProfileImage(*bytes) : std::nullopt;
    if (!record) {
        err << "halcyrix-mousectl: " << file.string() << ": not a valid profile\n";
        return 1;
    }
    AppState state = ReadOnlyState();
    // The file's record goes into slot 0 and becomes both the active and the current profile of
    // this in-memory state, which AppliedProfileOf then reads; nothing here is saved.
    state.Profiles.Table[0] = *record;
    state.Profiles.ActiveProfile = 0;
    state.Settings.CurrentProfile = 0;

    DeviceLink device(controller, ReceiverIdentityOf(state.Settings), BatteryThresholdsOf(state.Settings),
                      AppliedProfileOf(state));
    device.Start();
    if (!device.Link().ReceiverPresent()) {
        err << "halcyrix-mousectl: " << WhyNoReceiver(controller, device.Link(), state.Settings) << "\n";
        return 1;
    }

    std::optional<ConfirmedWrite> end;
    bool written = false;
    QObject waiting;  // the wait's callbacks end with it, before the device
    // The done callback stores the end and leaves the loop with 0, because TellApplied, not the
    // loop's code, decides the exit status.
    WriteAndConfirm(
        device, waiting, timeoutSeconds * 1000, DeadlineInWrite::EndsTheWait,
        [&device](ProfileWriter::Done done) { device.Writer().Write(std::move(done)); },
        [&] {
            written = true;
            out << "sent buttons, mode and CPI levels; waiting for the confirmation" << std::endl;
        },
        [&end](const ConfirmedWrite& e) {
            end = e;
            QCoreApplication::exit(0);
        });
    if (!end)  // a write that failed at once has already ended
        QCoreApplication::exec();
    return TellApplied(end, written, timeoutSeconds, out, err);
}

int RunWatch(HidController& controller, std::ostream& out, std::ostream& err)
{
    const AppState state = ReadOnlyState();
    DeviceLink device(controller, ReceiverIdentityOf(state.Settings), BatteryThresholdsOf(state.Settings),
                      AppliedProfileOf(state));
    ReceiverLink& link = device.Link();
    CommandChannel& channel = device.Channel();
    BatteryIndicator& battery = device.Battery();
    // All handlers are connected before Start so no report from then on is missed; each flushes so
    // piped output appears as reports come.
    QObject::connect(&channel, &CommandChannel::BatteryReported, [&](std::uint8_t value) {
        // A sample outside the settings' BatteryValidMin to BatteryValidMax range is only labelled
        // as dropped here.
        if (value == kBatteryCharging)
            out << "charging\n";
        else if (value == kBatteryChargingFinished)
            out << "battery report FF (charging finished)\n";
        else
            out << "battery sample " << int{value}
                << (value < state.Settings.BatteryValidMin || value > state.Settings.BatteryValidMax
                        ? " (outside the valid range, dropped)"
                        : "")
                << "\n";
        out.flush();
    });
    QObject::connect(&battery, &BatteryIndicator::Changed, [&] {
        out << "battery " << (battery.BatteryValue() < 0 ? std::string("unknown") : std::to_string(battery.BatteryValue()))
            << (battery.Charging() ? ", charging" : "") << ", picture " << battery.BatteryImageName();
        // The figure the window's gauge and the tray name for this value.
        const int percent =
            BatteryPercent(battery.BatteryValue(), state.Settings.BatteryLowRaw, state.Settings.BatteryHighRaw);
        // A negative BatteryPercent means there is no figure, and then no percentage is printed.
        if (percent >= 0)
            out << ", " << percent << "%";
        out << "\n";
        out.flush();
    });
    QObject::connect(&channel, &CommandChannel::CpiLevelReported, [&](std::uint8_t level) {
        // level + 1 is an int and prints as a number; the invalid branch needs int{} for the same
        // reason.
        if (level < kCpiLevelCount)
            out << "CPI level " << level + 1 << "\n";
        else
            out << "invalid CPI level report (" << int{level} << ")\n";
        out.flush();
    });
    QObject::connect(&channel, &CommandChannel::ConfigurationConfirmed, [&] {
        out << "configuration confirmed\n";
        out.flush();
    });
    // A detach ends the loop with 0, which RunWatch returns from exec as its own status.
    QObject::connect(&link, &ReceiverLink::Detached, [&] {
        out << "receiver unplugged\n";
        QCoreApplication::exit(0);
    });
    device.Start();
    if (!link.ReceiverPresent()) {
        err << "halcyrix-mousectl: " << WhyNoReceiver(controller, link, state.Settings) << "\n";
        return 1;
    }
    out << "watching " << link.Receiver()->Location() << "\n";
    out.flush();
    return QCoreApplication::exec();
}

} // namespace halcyrix
