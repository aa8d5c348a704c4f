#include "device/confirmed_write.h"

#include "device/device_link.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace halcyrix {

namespace {

struct WaitState {
    bool Ended = false;
    bool WriteEnded = false;
    bool TimeRanOut = false;  // while the write was still being sent
};

} // namespace

void WriteAndConfirm(DeviceLink& device, QObject& context, int timeoutMs, DeadlineInWrite deadline,
                     const std::function<void(ProfileWriter::Done)>& start, std::function<void()> written,
                     std::function<void(const ConfirmedWrite&)> done)
{
    // Lives as long as the wait; its connections and timer end with it.
    const QPointer<QObject> watch = new QObject(&context);
    const auto wait = std::make_shared<WaitState>();
    const auto finish = [watch, wait, done = std::move(done)](const ConfirmedWrite& end) {
        if (wait->Ended || !watch)
            return;
        wait->Ended = true;
        watch->deleteLater();
        done(end);
    };
    // During the write the outstanding command ends first, as the write's failure.
    QObject::connect(&device.Link(), &ReceiverLink::Detached, watch,
                     [finish] { finish({ConfirmedWriteEnd::Unplugged, SendResult::Unplugged}); });
    QTimer::singleShot(timeoutMs, watch, [finish, wait, deadline] {
        if (!wait->WriteEnded && deadline == DeadlineInWrite::AwaitsTheWrite) {
            wait->TimeRanOut = true;
            return;
        }
        finish({ConfirmedWriteEnd::TimedOut});
    });
    ProfileWriter& writer = device.Writer();
    start([watch, wait, &writer, finish, written = std::move(written)](SendResult result) {
        if (wait->Ended || !watch)
            return;
        wait->WriteEnded = true;
        if (result != SendResult::Acknowledged)
            return finish({ConfirmedWriteEnd::WriteFailed, result});
        if (written)
            written();
        if (!watch)
            return;
        if (wait->TimeRanOut)
            return finish({ConfirmedWriteEnd::TimedOut});
        // Only now: a pass that ended before this write began is not its confirmation.
        QObject::connect(&writer, &ProfileWriter::PassFinished, watch, [finish](bool final, SendResult sent) {
            if (sent != SendResult::Acknowledged)
                finish({ConfirmedWriteEnd::PassFailed, sent, final});
            else if (final)
                finish({ConfirmedWriteEnd::Confirmed});
        });
    });
}

} // namespace halcyrix
