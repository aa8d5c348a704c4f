/*
 * Puts the firmware behind a timing layer. Each output report goes to MouseFirmware, and a newly
 * recorded command is announced. Unless they are dropped, the replies then go out through
 * InputReportReady after ackLatencyMs_, on a single-shot timer.
 */
#include "virtualmouse/virtual_receiver.h"

#include <QTimer>

namespace halcyrix {

VirtualReceiver::VirtualReceiver(QObject* parent) : QObject(parent) {}

void VirtualReceiver::ReceiveOutputReport(std::span<const std::uint8_t> report)
{
    // Comparing sizes shows whether the firmware took the report, since it records only
    // well-formed commands.
    const std::size_t before = firmware_.ReceivedCommands().size();
    auto replies = firmware_.HandleOutputReport(report);
    if (firmware_.ReceivedCommands().size() > before)
        emit CommandReceived(firmware_.ReceivedCommands().back());
    // A negative count never counts down, so every answer is dropped. A dropped command is still
    // handled and announced, and even an ignored report with no replies uses up one drop.
    if (dropCount_ != 0) {
        if (dropCount_ > 0)
            --dropCount_;
        return;
    }
    // Answers always arrive later, as from a real device, never inside the
    // program's write call.
    QTimer::singleShot(ackLatencyMs_, this, [this, replies = std::move(replies)] {
        for (const InputReportData& reply : replies)
            SendInputReport(reply);
    });
}

void VirtualReceiver::SendInputReport(const InputReportData& data)
{
    emit InputReportReady(QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
}

} // namespace halcyrix
