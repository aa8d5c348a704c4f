// Cost of writing a profile to the mouse beyond the protocol's own waits.
// A full factory-profile write goes to the in-process virtual mouse whose
// answers come without latency; the mandatory 100 ms settle times after mode,
// stream-end and direct-button commands are subtracted from the wall time.
// Targets: under 0.2 ms overhead per command, CPU under 2 % of wall time
// (the program sleeps in its event loop between commands).

#include "short_run.h"

#include "device/device_link.h"
#include "device/receiver_identity.h"
#include "profiles/factory_profile.h"
#include "state/app_state.h"
#include "virtualmouse/in_process_hid_controller.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace halcyrix;

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Two rounds at least: each round's wait leaves the event loop, and the
    // next must still write.
    const int rounds = bench::Rounds(argc, argv, 5, 2);

    AppState state;
    const QTemporaryDir work;  // of this run alone: several may run at once
    const std::filesystem::path folder = work.path().toStdString();
    state.Folders = {folder, folder};
    state.Settings.Vid = DefaultVid;
    state.Settings.Pid = DefaultPid;
    ResetProfiles(state.Profiles.Table, state.Profiles.ProfileBusy, -1);

    InProcessHidController controller;
    DeviceLink device(controller, ReceiverIdentityOf(state.Settings), BatteryThresholdsOf(state.Settings),
                      AppliedProfileOf(state));
    device.Start();
    VirtualReceiver& mouse = controller.Plug(DefaultVid, DefaultPid);
    mouse.SetAckLatency(0);
    mouse.Firmware().SetConfirmsConfiguration(false);

    std::size_t commands = 0;
    int settles = 0;
    double wall = 0, cpu = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::size_t before = mouse.Firmware().ReceivedCommands().size();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        std::optional<SendResult> result;
        device.Writer().Write([&](SendResult sent) {
            result = sent;
            QCoreApplication::exit(0);
        });
        if (!result)
            QCoreApplication::exec();
        if (result != SendResult::Acknowledged) {
            std::fprintf(stderr, "write failed: %s\n",
                         result ? std::string(DescribeSendResult(*result)).c_str() : "no result");
            return 1;
        }
        cpu += CpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto& received = mouse.Firmware().ReceivedCommands();
        for (std::size_t i = before; i < received.size(); ++i)
            settles += NeedsSettleTime(received[i][0]) ? 1 : 0;
        commands += received.size() - before;
    }
    const double settleSeconds = settles * 0.100;
    const double overheadMs = (wall - settleSeconds) * 1000.0 / static_cast<double>(commands);
    std::printf("profile write: %d rounds, %zu commands, %d settle waits\n", rounds, commands, settles);
    std::printf("wall %.3f s, of which settle %.3f s\n", wall, settleSeconds);
    std::printf("overhead per command %.4f ms (target < 0.2 ms)\n", overheadMs);
    std::printf("CPU %.4f s = %.2f %% of wall time (target < 2 %%)\n", cpu, 100.0 * cpu / wall);
    return 0;
}
