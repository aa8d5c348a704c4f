/*
 * Builds a throwaway skin: plain-coloured BMP looks, a mask, a slider thumb, and a skin.ini that
 * names them and appends the caller's control lines.
 */
#include "support/skin_fixture.h"

#include "support/temp_dir.h"

#include <QPainter>

#include <stdexcept>

namespace halcyrix::test {

SkinColour ColourOf(QRgb rgb)
{
    // Red goes to the low byte and blue to the high one, with alpha dropped: kOver 0xFF0000C8
    // becomes 0xC80000.
    return static_cast<SkinColour>(qRed(rgb)) | (static_cast<SkinColour>(qGreen(rgb)) << 8)
        | (static_cast<SkinColour>(qBlue(rgb)) << 16);
}

QImage SkinFixture::Plain(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void SkinFixture::Save(const QImage& image, const std::filesystem::path& path)
{
    // Throws, so a fixture whose image could not be written never reaches the test.
    if (!image.save(QString::fromStdString(path.string()), "BMP"))
        throw std::runtime_error("cannot write " + path.string());
}

SkinFixture::SkinFixture(const std::string& controls, bool withDisable)
{
    QImage normal = Plain(200, 120, kNormal);
    {
        QPainter p(&normal);
        p.fillRect(QRect(155, 15, 20, 10), QColor(240, 240, 240));  // the swatch's shape
    }
    Save(normal, dir / "normal.bmp");
    Save(Plain(200, 120, kOver), dir / "over.bmp");
    Save(Plain(200, 120, kDown), dir / "down.bmp");
    if (withDisable)
        Save(Plain(200, 120, kDisable), dir / "disable.bmp");

    QImage mask = Plain(200, 120, 0xFFFFFFFF);
    {
        QPainter p(&mask);
        // Black 180 by 100 at (10, 10) leaves a 10-pixel white margin on every side of the 200 by
        // 120 mask.
        p.fillRect(QRect(10, 10, 180, 100), Qt::black);
    }
    Save(mask, dir / "mask.bmp");

    QImage thumb = Plain(10, 20, 0xFFFF00FF);  // magenta is its transparent colour
    {
        QPainter p(&thumb);
        // Leaves a 2-pixel magenta border around a yellow bar.
        p.fillRect(QRect(2, 2, 6, 16), QColor(255, 255, 0));
    }
    Save(thumb, dir / "scroll_arrow_down.bmp");

    // The Disable line appears only when withDisable is set; the controls text follows [BUTTONPOS]
    // exactly as given.
    WriteText(dir / "skin.ini", std::string("[SCREEN]\nNormal=normal.bmp\nOver=over.bmp\nDown=down.bmp\n")
                                    + (withDisable ? "Disable=disable.bmp\n" : "") + "Mask=mask.bmp\n[BUTTONPOS]\n"
                                    + controls);
}

} // namespace halcyrix::test
