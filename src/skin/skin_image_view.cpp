#include "skin/skin_image_view.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>


namespace halcyrix {

SkinImageView::SkinImageView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);  // moves without a button drive the hover looks
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SkinImageView::ShowImage(const QImage* source)
{
    source_ = source;
    picture_ = QImage();
    if (source_ != nullptr && size() != source_->size())
        setFixedSize(source_->size());
    update();
}

void SkinImageView::Refresh(const QRect& area)
{
    if (size() != Picture().size())
        setFixedSize(Picture().size());
    update(area);
}

void SkinImageView::SetPicture(const QImage& picture)
{
    source_ = nullptr;
    picture_ = picture.copy();
    if (size() != picture_.size())
        setFixedSize(picture_.size());
    update();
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
    const QImage& picture = Picture();
    if (!picture.isNull())
        painter.drawImage(event->rect(), picture, event->rect());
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
