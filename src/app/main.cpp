// halcyrix-mouse: the configuration utility of the HALCYRIX wireless gaming
// mouse. It lives in the tray and opens its skinned window while the mouse's
// receiver is plugged in.

#include "app/program.h"
#include "device/kde_mouse_settings.h"
#include "hid/hid_controllers.h"
#include "platform/quit_on_signals.h"

#include <QApplication>
#include <QMessageBox>

#include <csignal>
#include <cstdio>

namespace {

constexpr char kUsage[] =
    "Usage: halcyrix-mouse [Hide | Destroy]\n"
    "  Hide     do not show the window when the receiver is first found\n"
    "  Destroy  end the running copy of the program\n"
    "Started again while it runs, the program brings its window to the front.\n";

} // namespace

int main(int argc, char** argv)
{
    using namespace halcyrix;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("halcyrix-mouse"));
    QApplication::setApplicationDisplayName(QStringLiteral("HALCYRIX Wireless Gaming Mouse"));
    QApplication::setQuitOnLastWindowClosed(false);  // the tray keeps it
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 2 && (arguments[1] == "--help" || arguments[1] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // Only one copy runs: a later start asks the running one to show itself
    // or, with "Destroy", to end.
    const StartMode mode = StartModeOf(arguments);
    SingleInstance instance(SingleInstance::DefaultFolder());
    if (!instance.Claim()) {
        if (mode == StartMode::Destroy)
            return instance.RequestExit() ? 0 : 1;
        instance.RequestShow();
        return 0;
    }
    if (mode == StartMode::Destroy)
        return 0;

    ProgramSetup setup;
    setup.Folders = ResolveDataFolders(ExecutableFolder());
    setup.Mode = mode;
    const auto controller = MakeSystemHidController();
    const auto desktop = MakeDesktopMouseSettings(QProcessEnvironment::systemEnvironment());
    Program program(setup, *controller, *desktop);
    if (!program.Build()) {
        QMessageBox::critical(nullptr, QStringLiteral("HALCYRIX Wireless Gaming Mouse"), QStringLiteral("No Skin Files!!"));
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::ShowRequested, &program.Shell,
                     [&program] { program.Shell.ShowMainWindow(true, false); });
    QObject::connect(&instance, &SingleInstance::ExitRequested, &program.Shell, &AppShell::Exit);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&program] {
        program.Window.SetExiting();  // closing now ends, it does not go to the tray
        program.Device.Stop();
    });
    QuitOnSignals({SIGINT, SIGTERM, SIGHUP});
    program.Start();
    return QApplication::exec();
}
