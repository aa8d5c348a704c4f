// Skin engine figures on an 800 x 600 surface with 60 controls: a full
// repaint (PaintAll), one hover change (one control repainted and
// presented), and building the window region from an 800 x 600 mask.
// Targets: a hover change under 1/50 of a PaintAll, PaintAll under 5 ms, the
// region under 5 ms.

#include "short_run.h"

#include "skin/skin_image_view.h"
#include "skin/skin.h"
#include "skin/window_mask.h"

#include <QApplication>
#include <QPainter>
#include <QRegion>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace halcyrix;
using Clock = std::chrono::steady_clock;

// Writes an 800 x 600 BMP in one colour, crossed by lighter slanted lines every 7 rows.
void WriteLook(const std::filesystem::path& path, QColor colour)
{
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(colour.lighter(150));
    for (int y = 0; y < 600; y += 7)
        p.drawLine(0, y, 800, y + 40);  // some texture, so copies are real work
    image.save(QString::fromStdString(path.string()), "BMP");
}

// Writes an 800 x 600 BMP that is white outside a black rounded rectangle; kWhite is later passed
// with it as the colour to tell apart.
void WriteMask(const std::filesystem::path& path)
{
    QImage mask(800, 600, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter p(&mask);
    // Without antialiasing the edge has no grey pixels, only black and white.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRect(0, 0, 799, 599), 40, 40);
    mask.save(QString::fromStdString(path.string()), "BMP");
}

// Average time per call over `rounds` calls; the call index is passed so a caller can alternate.
template <typename F>
double MillisecondsPer(int rounds, F&& f)
{
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i)
        f(i);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QTemporaryDir work;  // of this run alone: several may run at once
    const std::filesystem::path dir = work.path().toStdString();
    WriteLook(dir / "n.bmp", QColor(30, 30, 34));
    WriteLook(dir / "o.bmp", QColor(40, 60, 120));
    WriteLook(dir / "d.bmp", QColor(160, 40, 40));
    WriteMask(dir / "m.bmp");
    {
        std::ofstream ini(dir / "skin.ini");
        // The 60 controls lie in rows of six: control i sits at x = 20 + (i % 6) * 128, y = 20 +
        // (i / 6) * 56, and is 110 x 40, so C7 is at (148, 76) and the last row ends at y 564.
        ini << "[SCREEN]\nNormal=n.bmp\nOver=o.bmp\nDown=d.bmp\nMask=m.bmp\n[BUTTONPOS]\n";
        for (int i = 0; i < 60; ++i)
            ini << i << "=C" << i << "," << 20 + (i % 6) * 128 << "," << 20 + (i / 6) * 56 << ",110,40\n";
    }

    QWidget window;
    auto* view = new SkinImageView(&window);
    TSkin surface(QString::fromStdString(dir.string()) + "/", "skin.ini", 0, 0, &window, view, nullptr);
    for (int i = 0; i < 60; ++i)
        surface.SetLabel("C" + std::to_string(i), QStringLiteral("Control %1").arg(i), 0, 9, 0xFFFFFF, false, false, {});
    // Every tenth control (C0, C10 up to C50) is made a toggle.
    for (int i = 0; i < 60; i += 10)
        surface.MakeToggle("C" + std::to_string(i), -1);

    // Keeps first-paint costs out of the timed rounds.
    surface.PaintAll();  // warm-up
    const bool quick = bench::ShortRun();
    const int rounds = quick ? 1 : 50;
    const double paintAll = MillisecondsPer(rounds, [&](int) { surface.PaintAll(); });
    // x = 60, y = 30 falls inside C0 (x 20 to 130, y 20 to 60) and x = 5 falls outside it, so each
    // call changes the hover state.
    const double hover = MillisecondsPer(quick ? 2 : 400, [&](int i) {
        const int x = i % 2 == 0 ? 60 : 5;  // on control 0, then off it
        surface.ProcessMouse(x, 30, true, false);
    });
    // Includes reading the mask file; `load` below times that reading alone.
    const double region = MillisecondsPer(rounds, [&](int) { (void)surface.WindowRegion(kWhite); });
    const QString maskPath = QString::fromStdString((dir / "m.bmp").string());
    const double load = MillisecondsPer(rounds, [&](int) { (void)LoadSkinImage(maskPath); });
    const QImage mask = LoadSkinImage(maskPath);
    // Builds the region from the mask already in memory, with no file read; this is the figure
    // held to the 5 ms target.
    const double runs = MillisecondsPer(rounds, [&](int) {
        const auto found = OpaqueRuns(mask, kWhite);
        std::vector<QRect> rects;
        for (const SkinRect& r : found)
            rects.emplace_back(r.Left, r.Top, r.Width(), r.Height());
        QRegion built;
        built.setRects(rects.data(), static_cast<int>(rects.size()));
    });
    std::printf("PaintAll (60 controls, 800x600): %.3f ms (target < 5 ms)\n", paintAll);
    // The ratio: for example, 2 ms per PaintAll and 0.02 ms per hover print as 1/100.
    std::printf("hover change: %.4f ms = 1/%.0f of a PaintAll (target < 1/50)\n", hover, paintAll / hover);
    std::printf("window region from an 800x600 mask: %.3f ms (target < 5 ms)\n", runs);
    std::printf("  with reading the mask file: %.3f ms (of which reading %.3f ms)\n", region, load);
    return 0;
}
