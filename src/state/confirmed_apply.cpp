#include "state/confirmed_apply.h"

#include "device/device_link.h"
#include "state/app_state.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace halcyrix {

namespace {

// Passes the Apply's locking on, but keeps the interface locked when the
// write's first pass ends: the wait for the confirmation is part of it.
class HeldLock final : public InterfaceLock {
public:
    explicit HeldLock(InterfaceLock& lock) : lock_(lock) {}
    void LockInterface(bool enable) override
    {
        if (!enable)
            lock_.LockInterface(false);
    }

private:
    InterfaceLock& lock_;
};

} // namespace

UseAnswer UseAnswerOf(SendResult result, bool saved)
{
    UseAnswer answer;
    answer.Saved = saved;
    switch (result) {
    case SendResult::Acknowledged:
        answer.Outcome = saved ? UseOutcome::Applied : UseOutcome::NotSaved;
        break;
    // The receiver was there when the write began.
    case SendResult::Unplugged:
    case SendResult::NoReceiver:
        answer.Outcome = UseOutcome::Unplugged;
        break;
    default:
        answer.Outcome = UseOutcome::NotWritten;
        answer.Reason = result;
        break;
    }
    return answer;
}

ApplyOutcome ApplyAndConfirm(AppState& state, DeviceLink& device, InterfaceLock& lock, DesktopMouseSettings& desktop,
                             QObject& context, int timeoutMs, std::function<void()> written,
                             std::function<void(const UseAnswer&)> done)
{
    // Lives as long as the wait; its connections and timer end with it.
    const QPointer<QObject> watch = new QObject(&context);
    const auto held = std::make_shared<HeldLock>(lock);
    const auto saved = std::make_shared<bool>(false);
    const auto ended = std::make_shared<bool>(false);
    const auto finish = [watch, ended, &lock, done = std::move(done)](const UseAnswer& answer) {
        if (*ended || !watch)
            return;
        *ended = true;
        watch->deleteLater();
        lock.LockInterface(true);
        done(answer);
    };
    QObject::connect(&device.Link(), &ReceiverLink::Detached, watch,
                     [finish, saved] { finish(UseAnswerOf(SendResult::Unplugged, *saved)); });
    const auto notConfirmed = [saved] {
        UseAnswer answer = UseAnswerOf(SendResult::Acknowledged, *saved);
        answer.Outcome = UseOutcome::NotConfirmed;
        return answer;
    };
    // The time may run out while the write's first pass is still being
    // sent: the answer then waits for that pass to end (each of its commands
    // has a deadline of its own), so the lock holds as long as the writer runs
    // and an unacknowledged command is told as such.
    const auto firstPassDone = std::make_shared<bool>(false);
    const auto timedOut = std::make_shared<bool>(false);
    QTimer::singleShot(timeoutMs, watch, [finish, notConfirmed, firstPassDone, timedOut] {
        if (!*firstPassDone) {
            *timedOut = true;
            return;
        }
        finish(notConfirmed());
    });
    ProfileWriter& writer = device.Writer();
    const ApplyOutcome outcome = ApplyProfile(
        state, writer, *held, desktop,
        [held, watch, ended, &writer, finish, notConfirmed, firstPassDone, timedOut,
         written = std::move(written)](const ApplyOutcome& applied) {
            if (*ended || !watch)
                return;
            *firstPassDone = true;
            const bool savedBoth = applied.SettingsSaved && applied.ProfilesSaved;
            if (applied.Device != SendResult::Acknowledged)
                return finish(UseAnswerOf(applied.Device, savedBoth));
            if (written)
                written();
            if (*timedOut)
                return finish(notConfirmed());
            // Only now: a pass that ended before this write began is not its confirmation.
            QObject::connect(&writer, &ProfileWriter::PassFinished, watch,
                             [finish, savedBoth](bool final, SendResult result) {
                                 if (result != SendResult::Acknowledged || final)
                                     finish(UseAnswerOf(result, savedBoth));
                             });
        });
    *saved = outcome.SettingsSaved && outcome.ProfilesSaved;
    return outcome;
}

} // namespace halcyrix
