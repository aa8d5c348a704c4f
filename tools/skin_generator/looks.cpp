/*
 * Paints the skin's look images with QPainter. DrawBackground fills a surface's gradient, outline,
 * title band and panels. DrawControl then paints one control over that in one of four looks,
 * choosing a private drawer from the control's shape. Each drawer picks theme colours by look,
 * mostly through ControlFill, and works in skin pixels because NewPicture sets the device pixel
 * ratio to the scale. DrawMask and DrawThumb make the window-shape mask and the slider thumb, and
 * DrawWordmark is shared with the home page picture.
 */
#include "looks.h"

#include "theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace halcyrix::skingen {

namespace {

// Corner radius shared by the background outline and the mask, so the painted border follows the
// window's cut-out shape.
constexpr int kWindowRadius = 18;

// Body and border colour pair for one look of a boxed control.
struct Fill {
    QColor body;
    QColor border;
};

// Normal, and any value the switch does not name, falls through to the plain control colours;
// callers that want accent colours overwrite the result.
Fill ControlFill(LookKind look)
{
    switch (look) {
    case LookKind::Over: return {theme::kHover, theme::kAccentLight};
    case LookKind::Down: return {theme::kAccentDark, theme::kAccent};
    case LookKind::Disable: return {theme::kDisabled, theme::kDisabledBorder};
    case LookKind::Normal: break;
    }
    return {theme::kControl, theme::kControlBorder};
}

void RoundedBox(QPainter& p, const QRectF& r, qreal radius, const Fill& fill)
{
    p.setPen(QPen(fill.border, 1.2));
    p.setBrush(fill.body);
    // A 1.2-wide pen straddles the path, 0.6 on each side, so insetting by 0.6 keeps the whole
    // stroke inside r.
    p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), radius, radius);
}

void DrawGlyph(QPainter& p, const QRectF& r, Glyph glyph, const QColor& colour)
{
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    // The glyph half-size is 22% of the box's smaller side: a 30 x 28 icon gives s = 6.16, so the
    // close cross spans about 12 pixels.
    const qreal s = std::min(r.width(), r.height()) * 0.22;
    switch (glyph) {
    case Glyph::Minimise:
        // The minimise bar sits 0.6 s below the centre rather than on it.
        p.drawLine(QPointF(c.x() - s, c.y() + s * 0.6), QPointF(c.x() + s, c.y() + s * 0.6));
        break;
    case Glyph::Close:
        p.drawLine(QPointF(c.x() - s, c.y() - s), QPointF(c.x() + s, c.y() + s));
        p.drawLine(QPointF(c.x() + s, c.y() - s), QPointF(c.x() - s, c.y() + s));
        break;
    case Glyph::Help: {
        p.drawEllipse(c, s * 1.5, s * 1.5);
        QPainterPath q;
        q.moveTo(c.x() - s * 0.5, c.y() - s * 0.45);
        q.cubicTo(c.x() - s * 0.5, c.y() - s * 1.1, c.x() + s * 0.6, c.y() - s * 1.1, c.x() + s * 0.5, c.y() - s * 0.35);
        q.cubicTo(c.x() + s * 0.4, c.y(), c.x(), c.y(), c.x(), c.y() + s * 0.35);
        p.drawPath(q);
        p.drawPoint(QPointF(c.x(), c.y() + s * 0.9));
        break;
    }
    // Web and Language share the globe, drawn in a thinner pen: an outer circle, a narrower
    // ellipse as the meridian, and the equator.
    case Glyph::Web:
    case Glyph::Language:
        p.setPen(QPen(colour, 1.4));
        p.drawEllipse(c, s * 1.5, s * 1.5);
        p.drawEllipse(c, s * 0.65, s * 1.5);
        p.drawLine(QPointF(c.x() - s * 1.5, c.y()), QPointF(c.x() + s * 1.5, c.y()));
        break;
    case Glyph::Record:
        // Record is a filled disc, so the outline pen is dropped and the brush is set to the glyph
        // colour.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(c, s * 0.8, s * 0.8);
        break;
    case Glyph::Plus:
        p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() + s));
        break;
    case Glyph::Minus:
        p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
        break;
    case Glyph::None:
        break;
    }
}

void DrawButton(QPainter& p, const Control& c, LookKind look, bool accent)
{
    Fill fill = ControlFill(look);
    // Accent buttons swap only the Normal and Over colours for accent ones; Down and Disable keep
    // ControlFill's, so a pressed accent button looks like any pressed button.
    if (accent && look == LookKind::Normal)
        fill = {theme::kAccentDark, theme::kAccent};
    else if (accent && look == LookKind::Over)
        fill = {theme::kAccent, theme::kAccentLight};
    RoundedBox(p, c.rect, 7, fill);
    if (c.glyph != Glyph::None) {
        // Glyphs of labelled buttons sit at the right end, clear of the text.
        const QRectF glyphBox = c.rect.width() > 2 * c.rect.height()
            ? QRectF(c.rect.right() - c.rect.height(), c.rect.top(), c.rect.height(), c.rect.height())
            : QRectF(c.rect);
        // A 176 x 30 Language button is wider than 60, so its globe is drawn in a 30 x 30 square
        // at the right end; a 30 x 28 icon uses its whole rect. Disabled glyphs take the disabled
        // border colour.
        DrawGlyph(p, glyphBox, c.glyph, look == LookKind::Disable ? theme::kDisabledBorder : theme::kGlyph);
    }
}

void DrawTab(QPainter& p, const Control& c, LookKind look)
{
    // Tabs have no border; the look alone picks the fill, with Down showing the selected tab.
    const QColor body = look == LookKind::Down ? theme::kTabSelected
        : look == LookKind::Over               ? theme::kTabHover
        : look == LookKind::Disable            ? theme::kControlBorder
                                               : theme::kTab;
    QPainterPath path;
    const QRectF r = QRectF(c.rect).adjusted(0.5, 0.5, -0.5, 0);
    path.addRoundedRect(r, 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawPath(path);
    if (look == LookKind::Down) {
        p.setBrush(theme::kAccent);
        // The selected tab gets a 4-pixel accent bar along its bottom, inset 10 pixels from each
        // side.
        p.drawRect(QRectF(r.left() + 10, r.bottom() - 4, r.width() - 20, 4));
    }
}

void DrawPill(QPainter& p, const Control& c, LookKind look)
{
    // A radius of half the height less one turns the box into a capsule.
    RoundedBox(p, c.rect, c.rect.height() / 2.0 - 1, ControlFill(look));
    if (c.name.startsWith("LightLv") || c.name.startsWith("BreathSpeed")) {
        // Level marks: one to four bars, as the number of the step.
        const int steps = c.name.back().digitValue() + 1;
        p.setPen(Qt::NoPen);
        p.setBrush(look == LookKind::Disable ? theme::kDisabledBorder : theme::kGlyph);
        const qreal w = 3, gap = 2;
        const qreal total = steps * w + (steps - 1) * gap;
        for (int i = 0; i < steps; ++i) {
            const qreal h = 5 + 3 * i;
            p.drawRect(QRectF(c.rect.center().x() - total / 2 + i * (w + gap), c.rect.center().y() + 7 - h, w, h));
        }
    } else if (c.name == "Standard Mode" || c.name == "Breath Mode") {
        const QPointF centre = c.rect.center();
        if (c.name == "Standard Mode") {
            p.setPen(Qt::NoPen);
            p.setBrush(theme::kGlyph);
            // The standard-mode mark is a solid dot in the glyph colour, whatever the look.
            p.drawEllipse(centre, 6, 6);
        } else {
            for (int ring = 3; ring >= 1; --ring) {
                QColor colour = theme::kGlyph;
                // Outer rings are fainter: alpha 255/3 = 85 at radius 10, 127 at radius 7, and 255
                // at radius 4.
                colour.setAlpha(255 / ring);
                p.setPen(QPen(colour, 1.6));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(centre, 3.0 * ring + 1, 3.0 * ring + 1);
            }
        }
    }
}

void DrawDot(QPainter& p, const Control& c, LookKind look)
{
    const QRectF r = QRectF(c.rect).adjusted(2, 2, -2, -2);
    // A selected radio keeps the Normal fill and shows selection with an accent border and an
    // accent centre disc of half the diameter: a 22 x 22 rect inset to 18 gives a radius of 4.5.
    const Fill fill = ControlFill(look == LookKind::Down ? LookKind::Normal : look);
    p.setPen(QPen(look == LookKind::Down ? theme::kAccent : fill.border, 1.6));
    p.setBrush(fill.body);
    p.drawEllipse(r);
    if (look == LookKind::Down) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme::kAccent);
        p.drawEllipse(r.center(), r.width() / 4, r.height() / 4);
    }
}

void DrawCheck(QPainter& p, const Control& c, LookKind look)
{
    const QRectF r = QRectF(c.rect).adjusted(1, 1, -1, -1);
    Fill fill = ControlFill(look);
    // Checked boxes switch to accent colours and get a white tick. Its three points are set as
    // fractions of the box, so the tick scales with any size.
    if (look == LookKind::Down)
        fill = {theme::kAccent, theme::kAccentLight};
    RoundedBox(p, r, 5, fill);
    if (look == LookKind::Down) {
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath mark;
        mark.moveTo(r.left() + r.width() * 0.25, r.top() + r.height() * 0.52);
        mark.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.70);
        mark.lineTo(r.left() + r.width() * 0.76, r.top() + r.height() * 0.32);
        p.drawPath(mark);
    }
}

void DrawSwatch(QPainter& p, const Control& c, LookKind look)
{
    // The near-white body is recoloured by the program; the frame stays.
    const QColor frame = look == LookKind::Over ? theme::kAccentLight
        : look == LookKind::Down               ? theme::kAccent
                                               : theme::kControlBorder;
    p.setPen(QPen(frame, 2));
    p.setBrush(theme::kSwatch);
    p.drawRoundedRect(QRectF(c.rect).adjusted(1, 1, -1, -1), 6, 6);
}

void DrawSpin(QPainter& p, const Control& c, LookKind look)
{
    const QRect r = c.rect;
    p.setPen(QPen(theme::kControlBorder, 1.2));
    p.setBrush(theme::kField);
    p.drawRoundedRect(QRectF(r).adjusted(0.6, 0.6, -0.6, -0.6), 6, 6);
    // Arrow zones: 15 pixels at the right, split at the middle row.
    const int mid = r.top() + r.height() - r.height() / 2;
    const QRectF up(r.right() + 1 - 15, r.top() + 1, 14, mid - r.top() - 1);
    const QRectF down(r.right() + 1 - 15, mid + 1, 14, r.bottom() - mid - 1);
    // Both zones take the same look, so a pressed spin shows both arrows pressed.
    for (const QRectF& zone : {up, down}) {
        const Fill fill = ControlFill(look);
        p.setPen(Qt::NoPen);
        p.setBrush(fill.body);
        p.drawRect(zone);
        QPainterPath arrow;
        const QPointF c0 = zone.center();
        // d flips the triangle: the up zone has its base 2 below its centre and its tip 2.5 above,
        // and the down zone mirrors this.
        const qreal d = zone == up ? -1 : 1;
        arrow.moveTo(c0.x() - 4, c0.y() - 2 * d);
        arrow.lineTo(c0.x() + 4, c0.y() - 2 * d);
        arrow.lineTo(c0.x(), c0.y() + 2.5 * d);
        arrow.closeSubpath();
        p.setBrush(look == LookKind::Disable ? theme::kDisabledBorder : theme::kGlyph);
        p.drawPath(arrow);
    }
}

void DrawSlider(QPainter& p, const Control& c, LookKind look)
{
    // Only the 6-pixel groove is drawn, inset 2 at each end; no thumb is painted here.
    const QRectF groove(c.rect.left() + 2, c.rect.center().y() - 3, c.rect.width() - 4, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(look == LookKind::Down ? theme::kAccent : look == LookKind::Disable ? theme::kDisabled : theme::kControlBorder);
    p.drawRoundedRect(groove, 3, 3);
}

void DrawArc(QPainter& p, const Control& c, LookKind look)
{
    const Ring& ring = c.ring;
    // The stroke runs along the ring's middle radius and is 4 narrower than the ring: outer 54 and
    // inner 36 give radius 45 and width 14, covering 38 to 52.
    const qreal mid = (ring.outer + ring.inner) / 2.0;
    const qreal width = ring.outer - ring.inner - 4;
    const QRectF box(ring.centre.x() - mid, ring.centre.y() - mid, 2 * mid, 2 * mid);
    // atan2 works in screen coordinates, where y grows downward, so increasing angles turn
    // clockwise on screen.
    const auto angleOf = [&](QPoint q) {
        return std::atan2(q.y() - ring.centre.y(), q.x() - ring.centre.x()) * 180.0 / M_PI;
    };
    // Qt counts angles counter-clockwise from 3 o'clock; the arc runs
    // clockwise on screen from start to end.
    const qreal start = angleOf(ring.start);
    // Wrapping into 0..360 keeps the arc going clockwise from start to end. For the Light ring,
    // start (42, 390) about centre (82, 350) is at 135 degrees and end (122, 390) at 45, so the
    // sweep is -90 + 360 = 270, leaving the gap at the bottom.
    qreal sweep = angleOf(ring.end) - start;
    if (sweep < 0)
        sweep += 360;
    const QColor colour = look == LookKind::Down ? theme::kAccent
        : look == LookKind::Disable             ? theme::kDisabled
                                                : theme::kControlBorder;
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree counted counter-clockwise, hence the negation: 135
    // becomes -2160 and 270 becomes -4320. FlatCap stops the ends from spilling past those angles.
    p.drawArc(box, static_cast<int>(-start * 16), static_cast<int>(-sweep * 16));
    // The hub; its colour is the needle's.
    p.setPen(Qt::NoPen);
    p.setBrush(theme::kTabHover);
    p.drawEllipse(QPointF(ring.centre), 6, 6);
}

void DrawLevel(QPainter& p, const Control& c, LookKind look)
{
    const QColor colour = look == LookKind::Over ? theme::kGood
        : look == LookKind::Down                ? theme::kAccent
                                                : theme::kField;
    // Only the Normal look has an outline; the others just fill the rect, Over in the good colour
    // and Down in accent.
    p.setPen(look == LookKind::Normal ? QPen(theme::kControlBorder, 1) : Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(c.rect).adjusted(0.5, 0.5, -0.5, -0.5));
}

void DrawField(QPainter& p, const Control& c, LookKind look)
{
    // Fields change only their border, which turns lighter on hover; the body stays the field
    // colour in every look.
    p.setPen(QPen(look == LookKind::Over ? theme::kAccentLight : theme::kControlBorder, 1.2));
    p.setBrush(theme::kField);
    p.drawRoundedRect(QRectF(c.rect).adjusted(0.6, 0.6, -0.6, -0.6), 6, 6);
}

void DrawMark(QPainter& p, const Control& c, LookKind look)
{
    QFont font;
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    // The mark text is white when pressed, over the accent-dark body that ControlFill gives Down.
    // It uses the glyph colour otherwise and the border colour when disabled.
    p.setPen(look == LookKind::Disable ? theme::kControlBorder : look == LookKind::Down ? Qt::white : theme::kGlyph);
    p.drawText(c.rect, Qt::AlignCenter, c.mark);
}

} // namespace

QImage NewPicture(QSize size, int scale)
{
    // The image is allocated at size times scale, but the pixel ratio makes painters address it in
    // skin pixels. RGB888 has no alpha channel, so every look is opaque.
    QImage image(size * scale, QImage::Format_RGB888);
    image.setDevicePixelRatio(scale);
    return image;
}

QImage DrawBackground(const Surface& s, int scale)
{
    QImage image = NewPicture(s.size, scale);
    const QRect whole(QPoint(0, 0), s.size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, s.size.height());
    gradient.setColorAt(0, theme::kBackgroundTop);
    gradient.setColorAt(1, theme::kBackgroundBottom);
    p.fillRect(whole, gradient);

    if (s.masked) {
        // A thin outline inside the window's shape.
        p.setPen(QPen(theme::kPanelBorder, 2));
        p.setBrush(Qt::NoBrush);
        // A 2-wide pen on a rect inset by 1 puts the outline in the outer two pixels, using the
        // mask's own corner radius.
        p.drawRoundedRect(QRectF(whole).adjusted(1, 1, -1, -1), kWindowRadius, kWindowRadius);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::kAccent);
        // A 3-pixel accent strip runs along the top edge, 24 pixels in from each side.
        p.drawRoundedRect(QRectF(24, 0, s.size.width() - 48, 3), 1.5, 1.5);
    }
    if (s.titleBar) {
        // The product mark: three slanted bars and the name.
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(i == 1 ? theme::kAccent : theme::kGlyph);
            QPolygonF bar;
            // The bars start at x 24, 33 and 42. Each is a parallelogram leaning right, 6 wide,
            // from y 16 to y 40, with the middle one in accent.
            const qreal x = 24 + 9 * i;
            bar << QPointF(x + 6, 16) << QPointF(x + 12, 16) << QPointF(x + 6, 40) << QPointF(x, 40);
            p.drawPolygon(bar);
        }
        DrawWordmark(p, QRect(62, 12, 300, 32), 22);
        p.setPen(QPen(theme::kPanelBorder, 1));
        // The rules are fixed at y 56 and y 544 whatever the surface's height; they mark off the
        // title band and the footer of a 600-tall window.
        p.drawLine(16, 56, s.size.width() - 16, 56);
        p.drawLine(16, 544, s.size.width() - 16, 544);
    }
    for (const Panel& panel : s.panels) {
        p.setPen(QPen(theme::kPanelBorder, 1));
        p.setBrush(theme::kPanel);
        p.drawRoundedRect(QRectF(panel.rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        // Header panels get a 3 x 18 accent marker near the top of their left edge.
        if (panel.header) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme::kAccent);
            p.drawRoundedRect(QRectF(panel.rect.left() + 4, panel.rect.top() + 10, 3, 18), 1.5, 1.5);
        }
    }
    return image;
}

void DrawControl(QImage& image, const Control& c, LookKind look)
{
    // Each call opens its own painter on the image, so controls are drawn one at a time over
    // whatever the image already holds.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Button and Icon share the plain button, and Accent uses the same drawer with accent colours.
    // Label and Area paint nothing, though a mark still goes on top.
    switch (c.shape) {
    case Shape::Button: DrawButton(p, c, look, false); break;
    case Shape::Accent: DrawButton(p, c, look, true); break;
    case Shape::Icon: DrawButton(p, c, look, false); break;
    case Shape::Tab: DrawTab(p, c, look); break;
    case Shape::Pill: DrawPill(p, c, look); break;
    case Shape::Dot: DrawDot(p, c, look); break;
    case Shape::Check: DrawCheck(p, c, look); break;
    case Shape::Swatch: DrawSwatch(p, c, look); break;
    case Shape::Spin: DrawSpin(p, c, look); break;
    case Shape::Slider: DrawSlider(p, c, look); break;
    case Shape::Arc: DrawArc(p, c, look); break;
    case Shape::Level: DrawLevel(p, c, look); break;
    case Shape::Field: DrawField(p, c, look); break;
    case Shape::Label:
    case Shape::Area: break;
    }
    // The mark goes last so it lies over the shape of any control that has one.
    if (!c.mark.isEmpty())
        DrawMark(p, c, look);
}

void DrawWordmark(QPainter& p, const QRect& box, int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(true);
    // Letter spacing grows with size: 22 pixels gives about 4.2 and 44 gives about 7.8.
    font.setLetterSpacing(QFont::AbsoluteSpacing, pixelSize / 6.0 + 0.5);
    p.setFont(font);
    p.setPen(theme::kTabSelected);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("HALCYRIX"));
}

QImage DrawMask(const Surface& s, int scale)
{
    // The mask is always drawn at 1x and scaled afterwards rather than drawn at scale, so both
    // sizes have the same outline.
    QImage mask(s.size, QImage::Format_RGB888);
    mask.fill(Qt::white);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);  // a mask is all or nothing
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // Without a pen the rectangle fills exactly its own pixels, the last
        // column and row included.
        p.drawRoundedRect(QRect(QPoint(0, 0), s.size), kWindowRadius, kWindowRadius);
    }
    // FastTransformation copies the nearest pixels, which keeps the mask strictly black and white.
    return scale == 1 ? mask : mask.scaled(s.size * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage DrawThumb(int scale)
{
    QImage thumb = NewPicture(QSize(14, 22), scale);
    thumb.fill(QColor(255, 0, 255));  // the transparent colour
    QPainter p(&thumb);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(theme::kControlBorder, 1));
    p.setBrush(theme::kTabSelected);
    // Drawing starts at (1, 1), so column 0, and with it the pixel at (0, 11), keeps the magenta
    // that marks transparency.
    p.drawRoundedRect(QRect(1, 1, 11, 19), 4, 4);
    p.setPen(QPen(theme::kAccent, 2));
    // A 2-wide accent grip line runs down the middle.
    p.drawLine(7, 6, 7, 15);
    return thumb;
}

} // namespace halcyrix::skingen
