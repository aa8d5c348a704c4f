/*
 * Command-line helpers around a profile write. One explains why no receiver is held. The other
 * runs a write inside a Qt event loop until the mouse confirms it, the receiver detaches or a
 * deadline passes. WriteUntilConfirmed ties the writer's pass signal, the link's detach signal and
 * a single-shot timer to local state through a private QObject, and whichever ends first reports
 * and leaves the loop.
 */
#include "mousectl/confirmed_write.h"

#include "device/device_link.h"
#include "state/app_settings.h"
#include "state/settings_keys.h"

#include <QCoreApplication>
#include <QTimer>

#include <ostream>
#include <string_view>

namespace halcyrix {

namespace {

std::string Hex4(int value) { return FormatNumber(value, NumberFormat::Hex); }

} // namespace

std::string WhyNoReceiver(HidController& controller, const ReceiverLink& link, const AppSettings& settings)
{
    // This message stands unless the walk meets a receiver that reports an open problem; the first
    // such receiver replaces it, and the callback then returns false.
    std::string why = "no receiver " + Hex4(settings.Vid) + ":" + Hex4(settings.Pid) + " found";
    controller.Enumerate([&](HidDevice& device) {
        if (!link.IsReceiver(device) || device.OpenProblem().empty())
            return true;
        why = "the receiver " + device.Location() + " cannot be opened: " + device.OpenProblem();
        return false;
    });
    return why;
}

int WriteUntilConfirmed(DeviceLink& device, const std::function<void(ProfileWriter::Done)>& start, int timeoutSeconds,
                        std::ostream& out, std::ostream& err)
{
    QObject watching;  // the connections below end with this call
    bool failed = false;  // the first failure is the one to tell
    const char* phase = "writing the profile";
    const auto fail = [&](std::string_view what, SendResult result) {
        // Only the first failure prints and sets the exit code; a later one, such as a detach
        // after a timeout, stops here.
        if (std::exchange(failed, true))
            return;
        if (result == SendResult::Quitting)
            err << "halcyrix-mousectl: interrupted while " << phase << "\n";
        else
            err << "halcyrix-mousectl: " << what << ": " << DescribeSendResult(result) << "\n";
        QCoreApplication::exit(1);
    };
    int result = 1;
    // A failed pass that is not final is the resend of mode and CPI levels, and a failed final
    // pass is the report rate; only an acknowledged final pass counts as success.
    QObject::connect(&device.Writer(), &ProfileWriter::PassFinished, &watching, [&](bool final, SendResult sent) {
        if (sent != SendResult::Acknowledged) {
            fail(final ? "sending the report rate failed" : "resending mode and CPI levels failed", sent);
        } else if (final) {
            out << "the mouse confirmed the profile\n";
            result = 0;
            QCoreApplication::exit(0);
        }
    });
    QObject::connect(&device.Link(), &ReceiverLink::Detached, &watching,
                     [&] { fail("the write stopped", SendResult::Unplugged); });
    // Armed before start is called, so the deadline covers the first write as well; the 3600 s cap
    // of ParseApplySeconds keeps the milliseconds well inside int.
    QTimer::singleShot(timeoutSeconds * 1000, &watching, [&] {
        if (std::exchange(failed, true))
            return;
        err << "halcyrix-mousectl: no confirmation within " << timeoutSeconds << " s\n";
        QCoreApplication::exit(1);
    });
    // An acknowledged first write switches the phase that a later interruption names; any other
    // result goes through fail.
    start([&](SendResult sent) {
        if (sent == SendResult::Acknowledged) {
            phase = "waiting for the mouse to confirm";
            out << "sent buttons, mode and CPI levels; waiting for the confirmation" << std::endl;
        } else {
            fail("writing the profile failed", sent);
        }
    });
    // If a write already failed, the timer finds failed set and does not call exit, so entering
    // the loop then would never return.
    if (!failed)  // a write that failed at once has already said why
        QCoreApplication::exec();
    // A signal ends the loop with nothing else to say; a command it cut
    // short has already said so.
    if (result != 0)
        fail("", SendResult::Quitting);
    return result;
}

} // namespace halcyrix
