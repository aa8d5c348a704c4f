#include "state/confirmed_apply.h"

#include "device/confirmed_write.h"
#include "device/device_link.h"
#include "state/app_state.h"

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

// The answer for a write that ended with `result` after the Apply saved
// (`saved`) or could not save the settings or profiles.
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

// The answer for a write and its wait that ended as `end`.
UseAnswer UseAnswerOf(const ConfirmedWrite& end, bool saved)
{
    if (end.End != ConfirmedWriteEnd::TimedOut)
        return UseAnswerOf(end.Result, saved);
    UseAnswer answer = UseAnswerOf(SendResult::Acknowledged, saved);
    answer.Outcome = UseOutcome::NotConfirmed;
    return answer;
}

} // namespace

ApplyOutcome ApplyAndConfirm(AppState& state, DeviceLink& device, InterfaceLock& lock, DesktopMouseSettings& desktop,
                             QObject& context, int timeoutMs, std::function<void()> written,
                             std::function<void(const UseAnswer&)> done)
{
    const auto held = std::make_shared<HeldLock>(lock);
    const auto saved = std::make_shared<bool>(false);
    ApplyOutcome outcome;
    // The wait answers only once the write has ended, so the lock holds as
    // long as the writer runs.
    WriteAndConfirm(
        device, context, timeoutMs, DeadlineInWrite::AwaitsTheWrite,
        [&](ProfileWriter::Done writeDone) {
            outcome = ApplyProfile(state, device.Writer(), *held, desktop,
                                   [held, saved, writeDone = std::move(writeDone)](const ApplyOutcome& applied) {
                                       *saved = applied.SettingsSaved && applied.ProfilesSaved;
                                       writeDone(applied.Device);
                                   });
            *saved = outcome.SettingsSaved && outcome.ProfilesSaved;
        },
        std::move(written),
        [&lock, saved, done = std::move(done)](const ConfirmedWrite& end) {
            lock.LockInterface(true);
            done(UseAnswerOf(end, *saved));
        });
    return outcome;
}

} // namespace halcyrix
