/*
 * Builds a skin surface from fuzz text and exercises it. SkinFolder writes four solid 64 x 48
 * looks and a mask once per process. FuzzSkinSurface writes the bytes as fuzz.ini into that folder
 * and builds a TSkin over it. It then remakes each control as one of six kinds in turn, paints,
 * takes the window region, replays up to 32 mouse events from the same bytes, and paints again.
 * The application object has to exist before the TSkin is built.
 */
#include "fuzz/skin_fuzz.h"

#include "fuzz/fuzz_application.h"

#include "skin/skin.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

namespace halcyrix::test {

namespace {

// The folder with the looks, made once per process.
const QString& SkinFolder()
{
    // Because both are static, the folder lasts for the whole process and the lambda runs only
    // once.
    static QTemporaryDir dir;
    static const QString folder = [] {
        QImage look(64, 48, QImage::Format_RGB888);
        for (const auto& [name, colour] : {std::pair{"n.bmp", Qt::darkGray}, std::pair{"o.bmp", Qt::blue},
                                           std::pair{"d.bmp", Qt::red}, std::pair{"x.bmp", Qt::green}}) {
            look.fill(colour);
            look.save(dir.filePath(name), "BMP");
        }
        QImage mask(64, 48, QImage::Format_RGB888);
        mask.fill(Qt::white);
        // Rows 4..43 are black from x = y % 7 to 59, which leaves a white border and a ragged left
        // edge. The white is the colour later passed to WindowRegion.
        for (int y = 4; y < 44; ++y)
            for (int x = (y % 7); x < 60; ++x)
                mask.setPixel(x, y, qRgb(0, 0, 0));
        mask.save(dir.filePath("m.bmp"), "BMP");
        // The trailing slash is needed because callers append file names directly, as in folder +
        // "fuzz.ini".
        return dir.path() + "/";
    }();
    return folder;
}

} // namespace

void FuzzSkinSurface(std::span<const std::uint8_t> bytes)
{
    EnsureFuzzApplication();
    const QString& folder = SkinFolder();
    const std::string text(bytes.begin(), bytes.end());
    // Each call overwrites the same fuzz.ini; if the open fails, the previous file's text is used.
    if (FILE* f = std::fopen((folder + "fuzz.ini").toLocal8Bit().constData(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    TSkin surface(folder, "fuzz.ini", 0, 0, nullptr, nullptr, nullptr);
    int k = 0;
    std::vector<std::string> names;
    for (const auto& c : surface.Controls())
        names.push_back(c->Name);
    for (const std::string& name : names) {
        // k is incremented after the case is chosen, so it is one more than the control's index:
        // the first control gets case 0 with k = 1, so MakeToggle receives -1.
        switch (k++ % 6) {
        case 0:
            surface.MakeToggle(name, k % 2 ? -1 : 1);
            break;
        case 1:
            surface.MakeSpin(name, -5, 5, k, true, "v");
            break;
        case 2:
            surface.MakeSlider(name, 0, 10 + k, k, k % 2 == 0);
            break;
        case 3:
            surface.MakeLevelBar(name, 212, 255, 200 + k, 30, true, k % 2 == 0);
            break;
        case 4:
            surface.MakeSwatch(name);
            surface.SetSwatchColour(name, 0x123456);
            break;
        default:
            surface.SetLabel(name, "Label text that wraps", k % 3, 9, 0xFFFFFF, false, true, {});
            break;
        }
    }
    surface.PaintAll();
    surface.WindowRegion(0xFFFFFF);
    // At most 32 triples are used (i < 96). Each gives signed offsets around (32, 24), the centre
    // of the looks: bytes F0 10 give (16, 40). The third byte's low bit is the last argument.
    for (std::size_t i = 0; i + 2 < bytes.size() && i < 96; i += 3) {
        const int x = static_cast<std::int8_t>(bytes[i]) + 32;
        const int y = static_cast<std::int8_t>(bytes[i + 1]) + 24;
        surface.ProcessMouse(x, y, true, (bytes[i + 2] & 1) != 0);
    }
    // A second paint shows the state the mouse events left behind.
    surface.PaintAll();
}

} // namespace halcyrix::test
