/*
 * Draws the event list's row pictures on demand: EventIconOf turns the four kinds into a
 * press/mouse pair and Draw paints a fresh 16-pixel pixmap for it.
 */
#include "dialogs/event_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace halcyrix {

namespace {

QPixmap Draw(bool press, bool mouse)
{
    constexpr int kSize = 16;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = mouse ? QColor(0xe8, 0x45, 0x3c) : QColor(0xf2, 0xf3, 0xf5);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft, and the head at the end the key travels to.
    const qreal x = mouse ? 6.0 : 8.0;
    p.drawLine(QPointF(x, 3), QPointF(x, 13));
    QPainterPath head;
    // A press puts the chevron's tip at y 13.5 below the shaft, a release at y 2.5 above it.
    if (press) {
        head.moveTo(x - 4, 9);
        head.lineTo(x, 13.5);
        head.lineTo(x + 4, 9);
    } else {
        head.moveTo(x - 4, 7);
        head.lineTo(x, 2.5);
        head.lineTo(x + 4, 7);
    }
    p.drawPath(head);
    if (mouse) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(13, 8), 2.2, 2.2);
    }
    return pixmap;
}

} // namespace

QIcon EventIconOf(EventIcon icon)
{
    const bool press = icon == EventIcon::KeyPress || icon == EventIcon::MousePress;
    const bool mouse = icon == EventIcon::MousePress || icon == EventIcon::MouseRelease;
    return QIcon(Draw(press, mouse));
}

} // namespace halcyrix
