/*
 * Draws the skin's remaining pictures with QPainter and theme colours: a mouse diagram with one
 * button lit, the battery gauge, the tray and application icons, an .ico packer, and the home
 * page's decoration. Body and Buttons define the mouse once in a 200 x 400 unit box, which is
 * scaled to any size. The two icons share DrawMouseGlyph in a 32-unit square. DrawHome reuses
 * DrawMouse and DrawWordmark, keying the mouse picture's background out before drawing it over a
 * look image.
 */
#include "pictures.h"

#include "looks.h"
#include "skin_layout.h"
#include "theme.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

namespace halcyrix::skingen {

namespace {

// The mouse drawn in a 200 x 400 box: body, then each button's shape.
QPainterPath Body()
{
    // A closed outline, symmetric about x 100 with its top at y 24, built from five cubic curves
    // that end where the first began.
    QPainterPath body;
    body.moveTo(100, 24);
    body.cubicTo(150, 24, 176, 70, 178, 150);
    body.cubicTo(182, 240, 186, 330, 150, 362);
    body.cubicTo(128, 380, 72, 380, 50, 362);
    body.cubicTo(14, 330, 18, 240, 22, 150);
    body.cubicTo(24, 70, 50, 24, 100, 24);
    return body;
}

std::vector<QPainterPath> Buttons()
{
    // Index 0 stays an empty path so each button's index is its number, 1 to 13, as DrawMouse
    // indexes them.
    std::vector<QPainterPath> b(14);
    auto rect = [](qreal x, qreal y, qreal w, qreal h, qreal r = 4) {
        QPainterPath p;
        p.addRoundedRect(QRectF(x, y, w, h), r, r);
        return p;
    };
    QPainterPath left;  // 1: left main button
    // The main buttons run from the top curve down to y 150 and stop 6 short of the seam at x 100
    // on each side.
    left.moveTo(96, 28);
    left.cubicTo(60, 30, 32, 70, 30, 150);
    left.lineTo(94, 150);
    left.closeSubpath();
    b[1] = left;
    QPainterPath right;  // 2: right main button
    right.moveTo(104, 28);
    right.cubicTo(140, 30, 168, 70, 170, 150);
    right.lineTo(106, 150);
    right.closeSubpath();
    b[2] = right;
    b[3] = rect(90, 60, 20, 40, 9);      // wheel
    b[4] = rect(14, 200, 10, 34, 3);     // back (left side, rear)
    b[5] = rect(14, 160, 10, 34, 3);     // forward (left side, front)
    b[6] = rect(92, 108, 16, 10, 3);     // behind the wheel
    b[7] = rect(92, 124, 16, 14, 3);     // CPI button
    b[8] = rect(42, 46, 12, 26, 4);      // left of the left button
    b[9] = rect(146, 46, 12, 26, 4);     // right of the right button
    b[10] = rect(14, 244, 10, 28, 3);    // left side, lower
    b[11] = rect(176, 170, 10, 34, 3);   // right side, front
    b[12] = rect(176, 212, 10, 34, 3);   // right side, rear
    b[13] = rect(84, 300, 32, 12, 5);    // palm button
    return b;
}

} // namespace

QImage DrawMouse(int highlighted, QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(theme::kPanel);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All drawing below is in the 200 x 400 box; a 190 x 380 picture scales by 0.95 on both axes,
    // pen widths included.
    p.scale(size.width() / 200.0, size.height() / 400.0);

    // A soft shadow, the body, a seam between the main buttons.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    // The shadow is the same outline shifted 3 right and 6 down at alpha 90. It is drawn first so
    // the body covers most of it.
    p.drawPath(Body().translated(3, 6));
    // The gradient spans the body's height, lighter at the top and darker at the bottom.
    QLinearGradient shade(0, 24, 0, 376);
    shade.setColorAt(0, theme::kMouseBody.lighter(125));
    shade.setColorAt(1, theme::kMouseBody.darker(130));
    p.setBrush(shade);
    p.setPen(QPen(theme::kMouseEdge, 1.5));
    p.drawPath(Body());
    p.setPen(QPen(theme::kBackgroundBottom, 2));
    // The seam is a vertical line between the main buttons and a horizontal line just below their
    // lower edge at 150.
    p.drawLine(QPointF(100, 28), QPointF(100, 150));
    p.drawLine(QPointF(32, 152), QPointF(168, 152));
    // The logo light on the palm.
    p.setPen(Qt::NoPen);
    p.setBrush(theme::kAccent.darker(160));
    p.drawEllipse(QPointF(100, 250), 16, 16);

    const auto buttons = Buttons();
    // Buttons are drawn in number order over the body; a highlighted value of 0, or any value
    // outside 1..13, lights none.
    for (int n = 1; n <= 13; ++n) {
        const bool lit = n == highlighted;
        p.setPen(QPen(lit ? theme::kAccentLight : theme::kMouseEdge, lit ? 2 : 1.2));
        // The lit button takes an accent fill and a thicker light edge; the others are tinted
        // lighter than the body.
        QColor fill = lit ? theme::kAccent : theme::kMouseBody.lighter(n <= 2 ? 108 : 140);
        if (n <= 2 && !lit)
            fill.setAlpha(0);  // the main buttons are the body itself
        p.setBrush(fill);
        p.drawPath(buttons[static_cast<std::size_t>(n)]);
    }
    return image;
}

QImage DrawBattery(int step, QSize size, int scale)
{
    QImage image = NewPicture(size, scale);
    image.fill(theme::kBackgroundBottom);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The body leaves 3 on the left and 7 on the right, which gives room for the 3-wide terminal
    // nub just past its right edge.
    const QRectF body(3, 4, size.width() - 10, size.height() - 8);
    p.setPen(QPen(step < 0 ? theme::kControlBorder : theme::kGlyph, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(step < 0 ? theme::kControlBorder : theme::kGlyph);
    p.drawRoundedRect(QRectF(body.right() + 1, body.center().y() - 4, 3, 8), 1, 1);
    // Any negative step means unknown: a grey outline and nub with a dash across, and no segments.
    if (step < 0) {
        p.setPen(QPen(theme::kControlBorder, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(body.center().x() - 5, body.center().y()), QPointF(body.center().x() + 5, body.center().y()));
        return image;
    }
    // Six segments; an empty battery shows a thin red sliver.
    const QRectF inner = body.adjusted(3, 3, -3, -3);
    // Five 1.5 gaps and six segments fill the inner width. A 48 x 26 picture has a 32-wide inner
    // area, so each segment is (32 - 7.5) / 6, about 4.08.
    const qreal w = (inner.width() - 5 * 1.5) / 6;
    // Steps 0 and 1 use the accent colour; steps 2 and up use the good colour.
    const QColor colour = step <= 1 ? theme::kAccent : theme::kGood;
    p.setBrush(colour);
    for (int i = 0; i < step; ++i)
        p.drawRect(QRectF(inner.left() + i * (w + 1.5), inner.top(), w, inner.height()));
    if (step == 0)
        p.drawRect(QRectF(inner.left(), inner.top(), 2, inner.height()));
    return image;
}

namespace {

// The mouse seen from above, in a 32-unit square.
void DrawMouseGlyph(QPainter& p, bool connected)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(8, 2, 16, 28), 8, 8);
    // Connected uses accent colours; unplugged uses a fixed grey outline and fill.
    p.setPen(QPen(connected ? theme::kAccentLight : QColor(0x80, 0x84, 0x8c), 1.5));
    p.setBrush(connected ? theme::kAccent : QColor(0x50, 0x54, 0x5c));
    p.drawPath(body);
    // Dark seam lines mark the two main buttons on the glyph.
    p.setPen(QPen(QColor(0x10, 0x10, 0x12), 1.6));
    p.drawLine(QPointF(16, 3), QPointF(16, 13));
    p.drawLine(QPointF(8.5, 13), QPointF(23.5, 13));
}

} // namespace

QImage DrawTrayIcon(int size, bool connected)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale makes the 32-unit glyph fill the icon: 16 pixels gives a factor of 0.5.
    p.scale(size / 32.0, size / 32.0);
    DrawMouseGlyph(p, connected);
    if (!connected) {
        // Unplugged: a red stroke across.
        p.setPen(QPen(theme::kAccent, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 28), QPointF(28, 4));
    }
    return image;
}

QImage DrawAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything is laid out in 64 units and scaled to size.
    p.scale(size / 64.0, size / 64.0);
    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, theme::kBackgroundTop.lighter(130));
    tile.setColorAt(1, theme::kBackgroundBottom);
    p.setPen(QPen(theme::kPanelBorder, 1.5));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 14, 14);
    // The accent stripes of the product mark, then the mouse.
    p.setPen(Qt::NoPen);
    p.setBrush(theme::kAccent);
    p.drawRoundedRect(QRectF(10, 51, 44, 3), 1.5, 1.5);
    // Shifted and enlarged 1.4 times, the glyph's body moves from 8..24 x 2..30 to about 21..44 x
    // 8..47. That centres it across the tile and puts it above the stripe at 51.
    p.translate(10, 5);
    p.scale(1.4, 1.4);
    DrawMouseGlyph(p, true);
    return image;
}

QByteArray EncodeIco(const std::vector<QImage>& images)
{
    // ICONDIR, one ICONDIRENTRY per image, then the PNG data of each.
    std::vector<QByteArray> pngs;
    for (const QImage& image : images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pngs.push_back(png);
    }
    QByteArray ico;
    // ICO fields are little-endian, low byte first.
    auto put16 = [&ico](quint16 v) { ico.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8)); };
    auto put32 = [&](quint32 v) {
        put16(static_cast<quint16>(v & 0xFFFF));
        put16(static_cast<quint16>(v >> 16));
    };
    put16(0);
    put16(1);
    put16(static_cast<quint16>(images.size()));
    // The first image's data follows the 6-byte header and one 16-byte entry per image: with three
    // images it starts at 6 + 48 = 54.
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int side = images[i].width();
        // Width and height are single bytes, so sizes of 256 and up are written as 0.
        ico.append(static_cast<char>(side >= 256 ? 0 : side));
        ico.append(static_cast<char>(side >= 256 ? 0 : images[i].height()));
        // Colour count and the reserved byte are 0, followed by 1 plane and 32 bits per pixel.
        ico.append('\0').append('\0');
        put16(1);
        put16(32);
        put32(static_cast<quint32>(pngs[i].size()));
        put32(offset);
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        ico.append(png);
    return ico;
}

void DrawHome(QImage& look)
{
    QPainter p(&look);
    p.setRenderHint(QPainter::Antialiasing);
    // Accent lines sweeping behind the product, not across the cards.
    const int scale = static_cast<int>(look.devicePixelRatio());
    const QRect whole(QPoint(0, 0), look.size() / scale);
    QRegion clip(whole);
    for (const QRect& card : {kHomeLinkPanel, kHomeBatteryPanel})
        clip -= QRegion(card.adjusted(-6, -6, 6, 6));
    p.setClipRegion(clip);
    for (int i = 0; i < 6; ++i) {
        QColor line = theme::kAccent;
        // Alpha rises from 40 to 165 by 25 per line, left to right.
        line.setAlpha(40 + 25 * i);
        p.setPen(QPen(line, 2));
        p.drawLine(QPointF(40 + 40 * i, 400), QPointF(380 + 40 * i, 24));
    }
    p.setClipping(false);
    // The mouse is drawn at device size with nothing highlighted. RGB888 has no alpha, so its
    // panel-coloured background has to be keyed out.
    const QImage mouse = DrawMouse(0, QSize(190, 380) * scale);
    QImage keyed = mouse.convertToFormat(QImage::Format_ARGB32);
    // Setting the ratio makes drawImage place and size the mouse in skin pixels: 190 x 380 at
    // (400, 22).
    keyed.setDevicePixelRatio(scale);
    const QRgb background = theme::kPanel.rgb();
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            // Pixels whose RGB exactly equals the panel colour become fully transparent.
            // Antialiased edge pixels blended with that colour do not match and stay.
            if ((row[x] & 0xFFFFFF) == (background & 0xFFFFFF))
                row[x] = 0;
        }
    }
    p.drawImage(QPointF(400, 22), keyed);

    // The product mark, large, above the cards.
    DrawWordmark(p, QRect(40, 40, 340, 60), 44);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::kAccent);
    p.drawRoundedRect(QRectF(44, 106, 120, 4), 2, 2);
}

} // namespace halcyrix::skingen
