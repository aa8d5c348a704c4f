// halcyrix-skin-viewer: shows one skin definition file as a shaped,
// draggable window, for looking at skins while making them. Controls can be
// given a kind on the command line; fired controls are printed.
//
//   halcyrix-skin-viewer FOLDER FILE [--toggle NAME]... [--radio NAME]...
//                        [--spin NAME]... [--slider NAME]... [--level NAME]...

#include "skin/skin_image_view.h"
#include "skin/skin.h"
#include "skin/skin_check.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdio>
#include <string>

namespace {

class ViewerWindow : public QWidget {
public:
    ViewerWindow() : QWidget(nullptr, Qt::FramelessWindowHint) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            close();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3 || args[1] == "--help") {
        std::fprintf(stderr, "usage: halcyrix-skin-viewer FOLDER FILE [--toggle|--radio|--spin|--slider|--level NAME]...\n");
        return 2;
    }
    QString folder = args[1];
    if (!folder.endsWith('/'))
        folder += '/';
    if (const std::string problem = halcyrix::SkinProblem(folder, args[2]); !problem.empty()) {
        std::fprintf(stderr, "halcyrix-skin-viewer: %s\n", problem.c_str());
        return 1;
    }

    ViewerWindow window;
    auto* view = new halcyrix::SkinImageView(&window);  // owned by the window
    halcyrix::TSkin surface(folder, args[2], 0, 0, &window, view, [](halcyrix::TSkin&, halcyrix::TSkinButton& c) {
        std::printf("fired %s (checked %d, spin %d, slider %d)\n", c.Name.c_str(), c.Checked, c.SpinValue,
                    c.SliderValue);
        std::fflush(stdout);
    });
    for (int i = 3; i + 1 < args.size(); i += 2) {
        const std::string name = args[i + 1].toStdString();
        if (args[i] == "--toggle")
            surface.MakeToggle(name, -1);
        else if (args[i] == "--radio")
            surface.MakeToggle(name, 0);
        else if (args[i] == "--spin")
            surface.MakeSpin(name, 0, 10, 5, true, {});
        else if (args[i] == "--slider")
            surface.MakeSlider(name, 0, 10, 5, false);
        else if (args[i] == "--level")
            surface.MakeLevelBar(name, 0, 100, 60, 20, true, false);
    }
    window.setFixedSize(view->size());
    surface.ApplyWindowShape(halcyrix::kWhite);
    surface.PaintAll();
    window.show();
    return app.exec();
}
