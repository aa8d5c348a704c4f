// Photographs the real main window: the program built from its parts on an
// in-process virtual mouse, each page in each language, written as PNG
// files with the window's shape cut out.

#include "device/desktop_mouse_settings.h"
#include "profiles/profile_storage.h"
#include "program/program.h"
#include "skin/skin_image_view.h"
#include "virtualmouse/in_process_hid_controller.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace halcyrix;

QImage Shot(MainWindow& window)
{
    QApplication::processEvents();
    QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion shape = window.mask();
    if (shape.isEmpty())
        return image;
    QImage cut(image.size(), QImage::Format_ARGB32);
    cut.fill(Qt::transparent);
    QPainter painter(&cut);
    painter.setClipRegion(shape);
    painter.drawImage(0, 0, image);
    return cut;
}

// A desktop that tells which window is active, as X11 and XWayland do.
class ShownDesktop final : public ActiveWindowSource {
public:
    bool Available() const override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: halcyrix-window-shots PROGRAM_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path programFolder = argv[1];
    QDir out(QString::fromLocal8Bit(argv[2]));
    out.mkpath(".");
    QTemporaryDir data;

    ProgramSetup setup;
    setup.Folders = {programFolder, data.path().toStdString()};
    setup.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
    InProcessHidController controller;
    NoDesktopMouseSettings desktop;
    Program program(setup, controller, desktop);
    if (!program.Build()) {
        std::fprintf(stderr, "halcyrix-window-shots: no skin in %s\n", argv[1]);
        return 1;
    }
    // The first profile follows a game under Wine, its path long enough to be
    // shown shortened.
    program.State.Profiles.Table[0].LinkedExePath.setText(
        u"/home/user/.steam/steam/steamapps/common/Some Game/SomeGame.exe", kLinkedPathUnits);
    SaveProfiles(program.State.Profiles, program.State.Folders.ProfileFolder(), 0);
    program.Start();
    program.Follower.SetSource(std::make_unique<ShownDesktop>());
    VirtualReceiver& mouse = controller.Plug(DefaultVid, DefaultPid);
    mouse.SendInputReport(mouse.Firmware().BatterySample(236));

    const char* const pages[] = {"home", "button", "adv", "dpi"};
    const char* const languages[] = {"", "_zh_CN", "_zh_TW"};
    for (int language = 0; language < 3; ++language) {
        program.Shell.ChangeLanguage(language);
        for (int page = 0; page < MainWindow::kPageCount; ++page) {
            program.Pages.SwitchPage(page);
            const QString name = QStringLiteral("window_%1%2.png").arg(pages[page], languages[language]);
            if (!Shot(program.Window).save(out.filePath(name))) {
                std::fprintf(stderr, "halcyrix-window-shots: cannot write %s\n", qPrintable(out.filePath(name)));
                return 1;
            }
        }
    }
    program.Shell.Exit();
    std::printf("main window in %s\n", argv[2]);
    return 0;
}
