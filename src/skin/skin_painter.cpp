// How a surface draws its controls into the work image.

#include "skin/skin.h"

#include "skin/value_controls.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace halcyrix {

namespace {

// A font size of N means N points at 96 dots per inch, whatever the screen.
QFont SkinFont(int points, bool bold = false)
{
    QFont font;
    // The size is scaled from points to pixels at 96 dots per inch: a size of 8 gives 8 × 96 / 72
    // ≈ 10.67, rounded to 11 pixels. The floor of 1 keeps a size of zero or below from making a
    // font with no pixel size.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
    font.setBold(bold);
    return font;
}

// A single line, elided (at the end unless told otherwise) when too long,
// centred vertically.
void DrawLine(QPainter& painter, const QRect& rect, int horizontal, const QString& text,
              Qt::TextElideMode elide = Qt::ElideRight)
{
    const QFontMetrics metrics(painter.font());
    // A rectangle narrower than nothing counts as zero wide. TextDontClip lets the shown text run
    // past the rectangle, which is why MarkDirty widens the text rectangle by a margin.
    const QString shown = metrics.elidedText(text, elide, std::max(rect.width(), 0));
    painter.drawText(rect, horizontal | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine, shown);
}

} // namespace

void TSkin::MarkDirty(const TSkinButton& c)
{
    // Texts are not clipped: single lines get a margin around their
    // rectangle, wrapped texts may run anywhere.
    constexpr int kTextMargin = 16;
    // The dirty area covers everything this control can draw: body, picture, slider thumb and the
    // text rectangle widened on every side.
    SkinRect area = Union(c.MainZone.Bounds, c.ImageArea);
    area = Union(area, c.ThumbZone.Bounds);
    area = Union(area, {c.TextRect.Left - kTextMargin, c.TextRect.Top - kTextMargin, c.TextRect.Right + kTextMargin,
                        c.TextRect.Bottom + kTextMargin});
    // A wrapped caption can end up anywhere, so the whole work image is marked, sized in skin
    // pixels rather than device pixels.
    if (c.WordWrap && !c.Caption.isEmpty()) {
        const QSize size = workImage_.deviceIndependentSize().toSize();
        area = {0, 0, size.width(), size.height()};
    }
    // The first mark after the last flush starts a fresh area, and later marks only grow it.
    dirtyArea_ = dirty_ ? Union(dirtyArea_, area) : area;
    dirty_ = true;
}

const LookParts& TSkin::PartsOf(Look look) const
{
    switch (look) {
    case Look::Over:
        return overLook_;
    case Look::Down:
        return downLook_;
    case Look::Disable:
        // A surface without a disabled look draws disabled controls in its normal look.
        return disableLook_.IsNull() ? normalLook_ : disableLook_;
    case Look::Normal:
        break;
    }
    return normalLook_;
}

void TSkin::CopyLook(Look look, const SkinRect& device) { PartsOf(look).CopyTo(workImage_, device); }

SkinColour TSkin::LookPixel(Look look, int x, int y) const { return PartsOf(look).PixelAt(x, y); }

// The normal look is left out of the count; only the over, down and disable looks are summed.
std::int64_t TSkin::KeptLookPixels() const
{
    return overLook_.Pixels() + downLook_.Pixels() + disableLook_.Pixels();
}

void TSkin::DrawZone(const HotZone& zone, Look look) { CopyLook(look, Device(zone.Bounds)); }

void TSkin::PaintControl(TSkinButton& c)
{
    if (!c.Visible)
        return;
    // Order matters: the swatch recolouring runs over the body and text already drawn, the picture
    // goes on top of both, and the focus ring goes last so nothing covers it.
    DrawBody(c);
    DrawText(c);
    if (c.Kind == ckSwatch)
        RecolourSwatch(c);
    DrawImageArea(c);
    if (c.Name == keyFocus_) {
        // ringShown_ records whether the ring is really on screen for the focused control.
        ringShown_ = FocusRingOn(c);
        if (ringShown_)
            DrawFocusRing(c);
    }
    MarkDirty(c);
}

void TSkin::DrawFocusRing(const TSkinButton& c)
{
    if (workImage_.isNull())
        return;
    QPainter painter(&workImage_);
    painter.setPen(QPen(QColorOf(kAccentColour), 2));
    painter.setBrush(Qt::NoBrush);
    // Inside the control, so that drawing the control again takes it away.
    painter.drawRect(QRectF(ToQRect(c.MainZone.Bounds)).adjusted(1, 1, -1, -1));
}

void TSkin::DrawBody(TSkinButton& c)
{
    switch (c.Kind) {
    case ckSpin:
        DrawZone(c.SpinTextZone, Look::Normal);
        DrawZone(c.SpinUpZone, LookOf(c, c.SpinUpZone));
        DrawZone(c.SpinDownZone, LookOf(c, c.SpinDownZone));
        return;
    case ckSlider:
        // While a sub-zone of the slider holds the pointer the thumb stays where the pointer put
        // it. Otherwise it is placed from the value.
        if (c.SubCapture == nullptr)
            PlaceThumb(c);
        DrawZone(c.TrackZone, Look::Normal);
        // The part of the track already passed is drawn in the down look, then the thumb is keyed
        // over it.
        for (const SkinRect& r : SliderFillRects(c))
            downLook_.CopyTo(workImage_, Device(r));
        CopyKeyed(workImage_, thumbImage_, Device(c.ThumbZone.Bounds), thumbKey_);
        if (c.MainZone.Arc)
            DrawNeedle(c);
        return;
    case ckLevel: {
        DrawZone(c.MainZone, Look::Normal);
        // The fill turns to the over look once the fill percent goes past LevelWarning: with a
        // warning of 80, a fill of 85 uses the over look and 80 still uses the down look.
        const LookParts& fill = c.LevelWarning < LevelFillPercent(c) ? overLook_ : downLook_;
        fill.CopyTo(workImage_, Device(LevelFillRect(c)));
        return;
    }
    default:
        DrawZone(c.MainZone, LookOf(c, c.MainZone));
        return;
    }
}

void TSkin::DrawNeedle(TSkinButton& c)
{
    const HotZone& m = c.MainZone;
    const SkinRect& t = c.ThumbZone.Bounds;
    // The needle points from the dial's centre toward the thumb's centre and is InnerRadius − 2
    // long. With dx 30 and dy 40 the length is 50, and with a reach of 20 it ends at centre + (12,
    // 16). A zero length returns early instead of dividing by it.
    const double dx = t.Left + t.Width() / 2 - m.Centre.X;
    const double dy = t.Top + t.Height() / 2 - m.Centre.Y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0 || workImage_.isNull())
        return;
    const double reach = m.InnerRadius - 2;
    const QPoint from(m.Centre.X, m.Centre.Y);
    const QPoint to(static_cast<int>(m.Centre.X + dx / length * reach), static_cast<int>(m.Centre.Y + dy / length * reach));
    QPainter painter(&workImage_);
    const SkinColour back = c.BackColour;
    // Each channel is halved: red in the low byte, green next, blue at bit 16. So red 200, green
    // 100, blue 50 gives 100, 50, 25. This 4-wide line under a 2-wide line in the back colour
    // outlines the needle.
    const SkinColour dark = static_cast<SkinColour>((RedOf(back) / 2) | ((GreenOf(back) / 2) << 8) | ((BlueOf(back) / 2) << 16));
    painter.setPen(QPen(QColorOf(dark), 4));
    painter.drawLine(from, to);
    painter.setPen(QPen(QColorOf(back), 2));
    painter.drawLine(from, to);
}

void TSkin::DrawText(TSkinButton& c)
{
    if (c.Caption.isEmpty() || workImage_.isNull())
        return;
    if (c.Kind == ckLevel) {
        DrawLevelText(c);
        return;
    }
    QPainter painter(&workImage_);
    painter.setFont(SkinFont(c.FontSize));
    painter.setPen(QColorOf(c.TextColour));
    if (c.Kind == ckSpin) {
        DrawLine(painter, ToQRect(c.SpinTextZone.Bounds), Qt::AlignHCenter, c.Caption);
        return;
    }
    if (c.Kind == ckSlider) {
        DrawLine(painter, ToQRect(c.TextRect), Qt::AlignHCenter, c.Caption);
        return;
    }
    QRect rect = ToQRect(c.TextRect);
    int horizontal = Qt::AlignHCenter;
    // A negative TextAlign aligns left and a positive one aligns right, each 4 pixels in from that
    // edge; zero centres the text.
    if (c.TextAlign < 0) {
        horizontal = Qt::AlignLeft;
        rect.setLeft(rect.left() + 4);
    } else if (c.TextAlign > 0) {
        horizontal = Qt::AlignRight;
        rect.setRight(rect.right() - 4);
    }
    if (!c.WordWrap) {
        DrawLine(painter, rect, horizontal, c.Caption, c.Elide);
        return;
    }
    // Word-wrapped text is centred vertically as a block.
    const int flags = horizontal | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip;
    // The caption is measured in a rectangle tall enough never to cut it, and the top moves down
    // by half the spare height. In a 40-high rectangle, a 28-high text starts 6 lower. A taller
    // text moves up instead.
    const QRect measured = painter.boundingRect(QRect(rect.left(), rect.top(), rect.width(), 100000), flags, c.Caption);
    rect.setTop(rect.top() + (rect.height() - measured.height()) / 2);
    painter.drawText(rect, flags, c.Caption);
}

void TSkin::DrawLevelText(TSkinButton& c)
{
    QPainter painter(&workImage_);
    // A level's text is always 8 points bold (11 pixels), whatever the control's FontSize.
    painter.setFont(SkinFont(8, true));
    const QRect zone = ToQRect(c.MainZone.Bounds);
    const QFontMetrics metrics(painter.font());
    const QString shown = metrics.elidedText(c.Caption, Qt::ElideRight, std::max(zone.width(), 0));
    QRect text = metrics.boundingRect(shown);
    // The text box is held to the zone's size and then centred in the zone.
    text.setSize(text.size().boundedTo(zone.size()));
    text.moveTo(zone.left() + (zone.width() - text.width()) / 2, zone.top() + (zone.height() - text.height()) / 2);

    // An outline in the inverse colour keeps the text readable over any fill.
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip;
    painter.setPen(QColorOf(InvertColour(c.TextColour)));
    painter.setClipRect(zone);
    // The four diagonal copies are clipped to the zone; the clip is lifted before the text itself
    // is drawn.
    for (const QPoint offset : {QPoint(-1, -1), QPoint(-1, 1), QPoint(1, 1), QPoint(1, -1)})
        painter.drawText(text.translated(offset), flags, shown);
    painter.setClipping(false);
    painter.setPen(QColorOf(c.TextColour));
    painter.drawText(text, flags, shown);
}

void TSkin::RecolourSwatch(TSkinButton& c)
{
    // Every near-white pixel, with all three bytes at 225 or more, takes the swatch colour. The
    // pixels are stored as 3 bytes in blue, green, red order. The loops are held to the image so a
    // zone reaching past it is cut.
    const SkinRect r = Device(c.MainZone.Bounds);
    const std::uint8_t blue = static_cast<std::uint8_t>(BlueOf(c.SwatchColour));
    const std::uint8_t green = static_cast<std::uint8_t>(GreenOf(c.SwatchColour));
    const std::uint8_t red = static_cast<std::uint8_t>(RedOf(c.SwatchColour));
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, workImage_.height()); ++y) {
        std::uint8_t* row = workImage_.scanLine(y);
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, workImage_.width()); ++x) {
            std::uint8_t* p = row + 3 * x;
            if (p[0] >= 225 && p[1] >= 225 && p[2] >= 225) {
                p[0] = blue;
                p[1] = green;
                p[2] = red;
            }
        }
    }
}

void TSkin::DrawImageArea(TSkinButton& c)
{
    if (c.ImageArea.Empty())
        return;
    const HotZone& z = c.MainZone;
    Look look = Look::Normal;
    // A checked control, or an enabled one pressed with the pointer still over it, shows the down
    // picture. An enabled control hovered without a press shows the over picture.
    if (c.Checked || (c.Enabled && z.Hover && z.Pressed))
        look = Look::Down;
    else if (c.Enabled && z.Hover)
        look = Look::Over;
    const SkinRect area = Device(c.ImageArea);
    if (const QImage& own = OwnImage(c, look); !own.isNull()) {
        // With OwnImageMask set, the copy goes through that mask with white as its key colour;
        // without it, kNoColour is passed as the key.
        if (!c.OwnImageMask.isNull())
            CopyKeyed(workImage_, own, area, kWhite, &c.OwnImageMask, {0, 0});
        else
            CopyKeyed(workImage_, own, area, kNoColour);
        return;
    }
    // Without pictures of its own the control shows the surface's look.
    CopyLook(look, area);
}

} // namespace halcyrix
