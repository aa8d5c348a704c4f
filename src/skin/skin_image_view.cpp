#include "skin/skin_image_view.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace halcyrix {

SkinImageView::SkinImageView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);  // moves without a button drive the hover looks
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SkinImageView::SetPicture(const QImage& picture)
{
    picture_ = picture.copy();
    if (size() != picture_.size())
        setFixedSize(picture_.size());
    update();
}

void SkinImageView::UpdatePicture(const QImage& source, const QRect& area)
{
    if (source.size() != picture_.size() || source.format() != picture_.format()) {
        SetPicture(source);
        return;
    }
    const QRect r = area.intersected(picture_.rect());
    if (r.isEmpty())
        return;
    const int bytesPerPixel = picture_.depth() / 8;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::copy_n(source.constScanLine(y) + bytesPerPixel * r.left(), bytesPerPixel * r.width(),
                    picture_.scanLine(y) + bytesPerPixel * r.left());
    update(r);
}

void SkinImageView::SetVisibleRegion(const QRegion& region)
{
    visible_ = region;
    update();
}

void SkinImageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!visible_.isEmpty())
        painter.setClipRegion(visible_);
    if (!picture_.isNull())
        painter.drawImage(event->rect(), picture_, event->rect());
}

void SkinImageView::mousePressEvent(QMouseEvent* event) { Forward(event); }
void SkinImageView::mouseMoveEvent(QMouseEvent* event) { Forward(event); }
void SkinImageView::mouseReleaseEvent(QMouseEvent* event) { Forward(event); }

void SkinImageView::Forward(QMouseEvent* event)
{
    if (!handler_)
        return;
    const QPoint p = event->position().toPoint();
    handler_(p.x(), p.y(), (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0);
}

} // namespace halcyrix
