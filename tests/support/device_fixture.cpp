#include "support/device_fixture.h"

#include "app/default_identity.h"
#include "profiles/factory_profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace halcyrix::test {

DeviceFixture::DeviceFixture(CommandTimings timings)
{
    state.Folders = {dir.path(), dir.path()};
    state.Settings.Vid = DefaultVid;
    state.Settings.Pid = DefaultPid;
    state.Settings.BatteryLowRaw = 212;
    state.Settings.BatteryHighRaw = 255;
    ResetProfiles(state.Profiles.Table, state.Profiles.ProfileBusy, -1);
    state.AppReady = true;

    link = std::make_unique<ReceiverLink>(controller, state);
    channel = std::make_unique<CommandChannel>(*link, state, timings);
    battery = std::make_unique<BatteryIndicator>(state.Settings);
    writer = std::make_unique<ProfileWriter>(state, *channel, *link, lock, desktop);
    QObject::connect(channel.get(), &CommandChannel::BatteryReported, battery.get(),
                     &BatteryIndicator::HandleBatteryReport);
}

VirtualReceiver& DeviceFixture::PlugReceiver()
{
    VirtualReceiver& receiver = controller.Plug(DefaultVid, DefaultPid);
    receiver.SetAckLatency(0);
    return receiver;
}

void DeviceFixture::Pump(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace halcyrix::test
