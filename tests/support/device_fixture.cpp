/*
 * Builds the whole DeviceLink on an in-process HID controller, over default application state in a
 * temporary folder, and starts it. The helpers start one asynchronous operation, then wait for its
 * completion through Await or pump events for a fixed time.
 */
#include "support/device_fixture.h"

#include "profiles/factory_profile.h"
#include "state/cpi_level_reports.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace halcyrix::test {

DeviceFixture::DeviceFixture(CommandTimings timings)
{
    // Both folders point at the temporary folder, so nothing outside it is read or written.
    state.Folders = {dir.path(), dir.path()};
    state.Settings.Vid = DefaultVid;
    state.Settings.Pid = DefaultPid;
    // The same raw thresholds LoadConfiguration derives from the default voltages.
    state.Settings.BatteryLowRaw = 212;
    state.Settings.BatteryHighRaw = 255;
    ResetProfiles(state.Profiles.Table, state.Profiles.ProfileBusy, -1);

    device = std::make_unique<DeviceLink>(controller, ReceiverIdentityOf(state.Settings),
                                          BatteryThresholdsOf(state.Settings), AppliedProfileOf(state), timings);
    // Installed before Start, so CPI levels reported from the first moment land in the fixture's
    // state.
    device->SetCpiLevelTaker([this](std::uint8_t level) { TakeReportedCpiLevel(state, level); });
    // These point into parts owned by device and stay valid only as long as it lives.
    link = &device->Link();
    channel = &device->Channel();
    writer = &device->Writer();
    battery = &device->Battery();
    device->Start();
}

VirtualReceiver& DeviceFixture::PlugReceiver()
{
    VirtualReceiver& receiver = controller.Plug(DefaultVid, DefaultPid);
    // With no ack delay, commands complete within the short test timeouts.
    receiver.SetAckLatency(0);
    return receiver;
}

void DeviceFixture::Pump(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // Unlike PumpUntil, this runs for the full time even when nothing is pending.
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

std::optional<SendResult> DeviceFixture::Send(const DeviceCommand& command)
{
    return Await<SendResult>([&](auto done) { channel->Send(command, done); });
}

std::optional<SendResult> DeviceFixture::Write()
{
    return Await<SendResult>([&](auto done) { writer->Write(done); });
}

std::optional<SendResult> DeviceFixture::WriteModeAndLevels(bool final)
{
    return Await<SendResult>([&](auto done) { writer->WriteModeAndLevels(final, done); });
}

std::optional<ApplyOutcome> DeviceFixture::Apply()
{
    return Await<ApplyOutcome>([&](auto done) {
        // Runs the program's Apply with the recording lock and the fake desktop, so a test can
        // check their calls afterwards.
        ApplyProfile(state, *writer, lock, desktop, [done](const ApplyOutcome& outcome) { done(outcome); });
    });
}

} // namespace halcyrix::test
