/*
 * Drives profile writes over the command channel as chains of callbacks. A write sends every
 * button's commands, then a pass of mode and CPI level commands, and each command goes out only
 * after the previous one was acknowledged. A successful non-final pass starts the single-shot
 * resend timer. The timer's handler repeats that pass while resendPending_ is set, and sends one
 * final mode command once a confirmation or a report of the current level has cleared it. running_
 * keeps writes and passes from overlapping. Callers who ask for a write meanwhile are queued and
 * served together by the next write. A receiver change clears the pending state and stops the
 * timer.
 */
#include "device/profile_writer.h"

#include "device/command_channel.h"
#include "device/profile_commands.h"
#include "device/receiver_link.h"

#include <QPointer>

namespace halcyrix {

ProfileWriter::ProfileWriter(CommandChannel& channel, ReceiverLink& link, ProfileSource source, QObject* parent)
    : QObject(parent), channel_(channel), source_(std::move(source))
{
    timerDeviceResend_.setSingleShot(true);
    timerDeviceResend_.setInterval(kResendIntervalMs);
    connect(&timerDeviceResend_, &QTimer::timeout, this, &ProfileWriter::TimerDeviceResendTimer);
    connect(&channel_, &CommandChannel::ConfigurationConfirmed, this, [this] { resendPending_ = false; });
    connect(&link, &ReceiverLink::Attached, this, &ProfileWriter::ReceiverChanged);
    connect(&link, &ReceiverLink::Detached, this, &ProfileWriter::ReceiverChanged);
}

void ProfileWriter::Write(Done done)
{
    waiting_.push_back(std::move(done));
    if (!running_)
        StartWrite();
}

void ProfileWriter::StartWrite()
{
    running_ = true;
    timerDeviceResend_.stop();
    // Every caller queued so far shares this write's result. Requests that arrive while it runs go
    // to the emptied queue, and Idle starts them afterwards.
    std::vector<Done> callers = std::exchange(waiting_, {});
    // finish reports to WriteFinished and to each caller, then lets Idle start a write queued
    // meanwhile.
    const auto finish = [this, callers](SendResult result) {
        running_ = false;
        emit WriteFinished(result);
        for (const Done& done : callers) {
            if (done)
                done(result);
        }
        Idle();
    };

    const ProfileToWrite p = source_();
    std::vector<DeviceCommand> buttons;
    // The commands for all buttons are gathered before anything is sent. The first failed command
    // then ends the whole write before the mode pass.
    for (int j = 0; j < kButtonCount; ++j) {
        const auto commands = ButtonCommands(p.Record.Buttons.at(static_cast<std::size_t>(j)).Template, j);
        buttons.insert(buttons.end(), commands.begin(), commands.end());
    }
    SendInOrder(std::move(buttons), 0, [this, finish](SendResult result) {
        // The first pass runs only once every button command was acknowledged.
        if (result != SendResult::Acknowledged)
            return finish(result);
        RunPass(false, finish);
    });
}

void ProfileWriter::WriteModeAndLevels(bool final, Done done)
{
    // A pass never queues: it is refused with Busy. The timer handler avoids that by checking
    // running_ first.
    if (running_) {
        if (done)
            done(SendResult::Busy);
        return;
    }
    running_ = true;
    RunPass(final, [this, done = std::move(done)](SendResult result) {
        running_ = false;
        if (done)
            done(result);
        Idle();
    });
}

void ProfileWriter::TimerDeviceResendTimer()
{
    // A tick during a write or pass is dropped; a non-final pass that succeeds starts the timer
    // again.
    if (!running_)
        WriteModeAndLevels(!resendPending_);
}

void ProfileWriter::RunPass(bool final, Done done)
{
    timerDeviceResend_.stop();
    // Raised before sending: the mouse may confirm while the last level
    // command is still being acknowledged, and that confirmation must count.
    resendPending_ = !final;
    const ProfileToWrite p = source_();
    std::vector<DeviceCommand> commands{ModeCommand(p.Record, final)};
    if (!final) {
        for (const int level : CpiLevelOrder(p.Record))
            commands.push_back(CpiLevelCommand(p.Record, level, p.CpiIndicator));
    }
    SendInOrder(std::move(commands), 0, [this, final, done = std::move(done)](SendResult result) {
        // Only a non-final pass that was fully acknowledged starts the next two-second wait. A
        // failed pass leaves the timer stopped until the next write.
        if (!final && result == SendResult::Acknowledged)
            timerDeviceResend_.start();
        emit PassFinished(final, result);
        done(result);
    });
}

void ProfileWriter::SendInOrder(std::vector<DeviceCommand> commands, std::size_t next, Done done)
{
    if (next == commands.size())
        return done(SendResult::Acknowledged);
    const DeviceCommand command = commands[next];
    // The writer may be gone by the time a late completion comes.
    QPointer<ProfileWriter> self(this);
    // Each completion sends the next index, so the list goes out strictly one command at a time.
    // The first result other than Acknowledged goes to done, and the rest of the list is not sent.
    channel_.Send(command, [self, commands = std::move(commands), next, done = std::move(done)](SendResult result) mutable {
        if (!self)
            return;
        if (result != SendResult::Acknowledged)
            return done(result);
        self->SendInOrder(std::move(commands), next + 1, std::move(done));
    });
}

void ProfileWriter::Idle()
{
    if (!waiting_.empty())
        StartWrite();
}

void ProfileWriter::CpiLevelReported(std::uint8_t level)
{
    // Only a report of the applied profile's current level clears the flag, so the next tick sends
    // the final mode instead of repeating the pass.
    if (level == source_().Record.CurrentCpiLevel)
        resendPending_ = false;
}

void ProfileWriter::ReceiverChanged()
{
    // After a receiver is attached or lost, no pass repeats until the next write starts one.
    resendPending_ = false;
    timerDeviceResend_.stop();
}

} // namespace halcyrix
