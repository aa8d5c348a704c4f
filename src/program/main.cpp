// halcyrix-mouse: the configuration utility of the HALCYRIX wireless gaming
// mouse. It lives in the tray and opens its skinned window while the mouse's
// receiver is plugged in.

#include "program/program.h"
#include "program/start_instance.h"
#include "program/startup_failure.h"
#include "state/status_feed.h"
#include "shell/window_activation.h"
#include "device/kde_mouse_settings.h"
#include "focus/active_window_sources.h"
#include "hid/hid_controllers.h"
#include "instance/status_publisher.h"
#include "platform/quit_on_signals.h"
#include "platform/runtime_folder.h"

#include <QApplication>
#include <QFontDatabase>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int kFirstListingWaitMs = 200;

constexpr char kUsage[] =
    "Usage: halcyrix-mouse [Hide | Destroy]\n"
    "  Hide     do not show the window when the receiver is first found\n"
    "  Destroy  end the running copy of the program\n"
    "Started again while it runs, the program brings its window to the front.\n"
    "\n"
    "Exit status:\n"
    "  0  ended normally, or handed its request to the running copy\n"
    "  1  no usable skin (\"No Skin Files!!\"), or an error stopped the start\n"
    "  2  the runtime folder, its lock or its socket cannot be used\n"
    "  3  a running copy did not take the request, or could not be ended\n"
    "  4  no desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set\n"
    "Why is said on standard error, and in a message box on a display.\n";

int Report(const halcyrix::StartupExit& exit)
{
    return halcyrix::ReportStartupExit(exit, stderr, halcyrix::DesktopFailureBox());
}

// From the single-instance rule to the event loop; `step` names the part
// under way, for an error that escapes it.
// `launchToken`: what the launcher gave this start to activate its window.
int Run(const QStringList& arguments, const QByteArray& launchToken, std::string& step)
{
    using namespace halcyrix;
    const StartMode mode = StartModeOf(arguments);
    step = "checking for a running copy";
    SingleInstance instance(DefaultRuntimeFolder());
    if (const auto exit = StartInstance(instance, mode, launchToken))
        return Report(*exit);
    // The window's texts need the font database, which Qt fills from every
    // font of the system at the first text drawn; filled on another thread
    // meanwhile, it is ready when the window is built.
    std::jthread fonts;
    if (mode == StartMode::Normal)
        fonts = std::jthread([] { QFontDatabase::families(); });
    step = "loading the settings";
    ProgramSetup setup;
    setup.Folders = ResolveDataFolders(ExecutableFolder());
    setup.Mode = mode;
    const auto controller = MakeSystemHidController();
    const auto desktop = MakeDesktopMouseSettings(QProcessEnvironment::systemEnvironment());
    Program program(setup, *controller, *desktop);
    // The window's icon once it has been painted: the theme's where the
    // package installed one (finding it reads the theme's index and looks in
    // each of its folders), the shipped Icon.ico otherwise. The window needs
    // neither for its first picture.
    QObject::connect(
        &program.Window, &MainWindow::Painted, qApp,
        [&program] {
            QApplication::setWindowIcon(
                QIcon::fromTheme(QStringLiteral("halcyrix-mouse"), program.Tray.ConnectedIcon()));
        },
        Qt::SingleShotConnection);
    step = "building the window";
    if (!program.Build())
        return Report(NoSkinFailure(program.SkinFolder()));
    QObject::connect(&instance, &SingleInstance::ShowRequested, &program.Shell, &AppShell::BringMainWindowForward);
    QObject::connect(&instance, &SingleInstance::UseRequested, &program.Shell,
                     [&program, &instance](int profile, quint64 request) {
                         program.UseProfile(profile, [&instance, request](const UseAnswer& answer) {
                             instance.AnswerUse(request, answer);
                         });
                     });
    QObject::connect(&instance, &SingleInstance::ExitRequested, &program.Shell, &AppShell::Exit);
    // halcyrix-mousectl status: answered from what the program knows.
    StatusPublisher statuses;
    StatusFeed statusFeed(program.State, program.Device, statuses);
    QObject::connect(&program.Shell, &AppShell::ProfileChosen, &statusFeed, &StatusFeed::Refresh);
    QObject::connect(&program.Follower, &ProfileFollower::Switched, &statusFeed, &StatusFeed::Refresh);
    instance.SetStatusPublisher(&statuses);
    // This event loop returns once, when the program ends (Exit, a signal):
    // a command that waits for the mouse ends then, and nothing more is sent.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&program] {
        program.Window.SetExiting();  // closing now ends, it does not go to the tray
        program.Device.Stop();
    });
    QuitOnSignals({SIGINT, SIGTERM, SIGHUP});
    // Following the active program asks the display or the bus: after the
    // first picture, as the tray.
    QObject::connect(&program.Shell, &AppShell::Settled, &program.Follower, [&program] {
        program.Follower.SetSource(MakeActiveWindowSource(QProcessEnvironment::systemEnvironment()));
    });
    // The launcher waits for this start to answer: with the window, or
    // without one once it has settled in the tray.
    QObject::connect(&program.Shell, &AppShell::Settled, &program.Window,
                     [&program, launchToken] { EndLaunchFeedback(program.Window, launchToken); });
    // A virtual receiver says who it is over its socket before it is listed.
    // One there at the start is given a moment to, so that the first look
    // finds it as it finds a real one, and the window opens before the
    // event loop and all that it sets up first.
    controller->AwaitPendingDevices(QDeadlineTimer(kFirstListingWaitMs));
    step = "starting";
    program.Start();
    step = "running";
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return halcyrix::kExitOk;
    }
    // Without a display Qt ends the process with an abort and a core dump;
    // the user is told what is missing instead.
    const auto set = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
    if (const auto exit = halcyrix::NoDesktopSession(qgetenv("QT_QPA_PLATFORM").toStdString(), set("DISPLAY"),
                                                     set("WAYLAND_DISPLAY") || set("WAYLAND_SOCKET")))
        return halcyrix::ReportStartupExit(*exit, stderr, {});
    const QByteArray launchToken = halcyrix::LaunchActivationToken();
    QApplication app(argc, argv);
    halcyrix::TakeLaunchActivationToken();
    QApplication::setApplicationName(QStringLiteral("halcyrix-mouse"));
    QApplication::setApplicationDisplayName(QStringLiteral("HALCYRIX Wireless Gaming Mouse"));
    // The Wayland app id and the X11 window's desktop entry: the menu entry's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("halcyrix-mouse"));
    QApplication::setQuitOnLastWindowClosed(false);  // the tray keeps it
    const QStringList arguments = QApplication::arguments();
    return halcyrix::RunGuarded(
        [&arguments, &launchToken](std::string& step) { return Run(arguments, launchToken, step); }, Report);
}
