// Time from a change of the active window to the first command of the
// linked profile on the wire. The program is built from its parts on the
// in-process virtual mouse, hidden in the tray; a stand-in desktop reports
// the windows. The 500 ms the window must stay in front are part of the
// time; what comes after them is the program's own. Switches are 300 ms
// apart, longer than the mouse's settle time after a write.

#include "short_run.h"

#include "device/desktop_mouse_settings.h"
#include "device/receiver_identity.h"
#include "focus/active_window_source.h"
#include "profiles/profile_storage.h"
#include "program/program.h"
#include "state/app_settings.h"
#include "virtualmouse/in_process_hid_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using namespace halcyrix;

constexpr int kPauseMs = 300;

class BenchWindows final : public ActiveWindowSource {
public:
    bool Available() const override { return true; }
    void Activate(const WindowIdentity& window) { emit ActiveWindowChanged(window); }
};

// Runs the event loop until `done` or `ms` have passed; false on timeout.
template <typename Done>
bool PumpUntil(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// The program's folder as the build leaves it, with its data in `data`.
DataFolders BenchFolders(const std::filesystem::path& work)
{
    const auto program = work / "program";
    std::filesystem::create_directories(program);
    std::filesystem::create_directory_symlink(std::filesystem::path(PROGRAM_FOLDER) / "skins", program / "skins");
    for (const char* file : {"Icon.ico", "IconUnplug.ico", "config-set.ini"})
        std::filesystem::copy_file(std::filesystem::path(PROGRAM_FOLDER) / file, program / file);
    std::filesystem::create_directories(work / "data");
    return {program, work / "data"};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = bench::Rounds(argc, argv, 10);
    QTemporaryDir work;
    ProgramSetup setup;
    setup.Folders = BenchFolders(work.path().toStdString());

    // Profile 3 links the game in its file, as the home page saves it.
    ProfileSet saved;
    LoadProfiles(saved, setup.Folders.ProfileFolder(), -1, 0, -1);
    saved.Table[2].LinkedExePath.setText(u"/opt/bench/game");
    SaveProfiles(saved, setup.Folders.ProfileFolder(), -1);
    const WindowIdentity game{"/opt/bench/game", {"game"}};
    const WindowIdentity editor{"/usr/bin/editor", {"editor"}};

    InProcessHidController controller;
    NoDesktopMouseSettings desktop;
    setup.Mode = StartMode::Hide;
    Program program(setup, controller, desktop);
    if (!program.Build()) {
        std::fprintf(stderr, "the program could not be built (no skin in %s)\n", PROGRAM_FOLDER);
        return 1;
    }
    program.Start();
    auto source = std::make_unique<BenchWindows>();
    BenchWindows& windows = *source;
    program.Follower.SetSource(std::move(source));
    VirtualReceiver& mouse = controller.Plug(DefaultVid, DefaultPid);
    mouse.SetAckLatency(0);
    if (!PumpUntil([&] { return program.Shell.MaySwitchProfile(); }, 5000)) {
        std::fprintf(stderr, "the program did not take the receiver\n");
        return 1;
    }

    QElapsedTimer clock;
    bool commandCame = false, switched = false;
    QObject::connect(&mouse, &VirtualReceiver::CommandReceived, [&] { commandCame = true; });
    QObject::connect(&program.Follower, &ProfileFollower::Switched, [&] { switched = true; });
    std::vector<double> toFirstCommand;
    for (int round = 0; round < 2 * rounds; ++round) {
        commandCame = switched = false;
        clock.start();
        windows.Activate(round % 2 == 0 ? game : editor);
        if (!PumpUntil([&] { return commandCame; }, 5000)) {
            std::fprintf(stderr, "no command came for round %d\n", round + 1);
            return 1;
        }
        toFirstCommand.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        if (!PumpUntil([&] { return switched && program.Shell.MaySwitchProfile(); }, 10000)) {
            std::fprintf(stderr, "the switch of round %d did not end\n", round + 1);
            return 1;
        }
        // The mouse's settle time after the last command of a write holds
        // back the next command; a user does not switch windows that fast.
        PumpUntil([] { return false; }, kPauseMs);
    }
    // Of that, the reload of the profiles from their files (and of the
    // pages that show them), which every switch does first.
    std::vector<double> reloads;
    for (int round = 0; round < rounds; ++round) {
        clock.start();
        program.Shell.ReloadProfiles();
        reloads.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    // And the save of the profiles and the settings that Apply does before it writes.
    std::vector<double> saves;
    for (int round = 0; round < rounds; ++round) {
        clock.start();
        SaveProfileSettings(program.State.Folders, program.State.Settings);
        SaveProfiles(program.State.Profiles, program.State.Folders.ProfileFolder(), -1);
        saves.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    program.Device.Stop();

    const auto [least, most] = std::minmax_element(toFirstCommand.begin(), toFirstCommand.end());
    const double settle = ProfileFollower::kSettleMs;
    std::printf("follow switch: %zu switches (to the linked profile and back)\n", toFirstCommand.size());
    std::printf("focus change to first command: median %.2f ms, least %.2f ms, most %.2f ms\n",
                Median(toFirstCommand), *least, *most);
    std::printf("after the %d ms settling time: median %.2f ms, most %.2f ms\n", ProfileFollower::kSettleMs,
                Median(toFirstCommand) - settle, *most - settle);
    std::printf("of which reloading the profiles and pages: median %.2f ms\n", Median(reloads));
    std::printf("of which saving the profiles and settings (flushed to disk): median %.2f ms\n", Median(saves));
    return 0;
}
