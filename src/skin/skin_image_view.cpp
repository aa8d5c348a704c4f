#include "skin/skin_image_view.h"

#include "skin/skin_accessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace halcyrix {

SkinImageView::SkinImageView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);  // moves without a button drive the hover looks
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void SkinImageView::ShowImage(const QImage* source)
{
    source_ = source;
    picture_ = QImage();
    FitToPicture();
    update();
}

void SkinImageView::Refresh(const QRect& area)
{
    FitToPicture();
    update(area);
}

void SkinImageView::SetPicture(const QImage& picture)
{
    source_ = nullptr;
    picture_ = picture.copy();
    picture_.setDevicePixelRatio(picture.devicePixelRatio());
    FitToPicture();
    update();
}

void SkinImageView::FitToPicture()
{
    const QImage& picture = Picture();
    if (picture.isNull())
        return;
    const QSize logical = picture.deviceIndependentSize().toSize();
    if (size() != logical)
        setFixedSize(logical);
}

void SkinImageView::SetVisibleRegion(const QRegion& region)
{
    visible_ = region;
    update();
}

void SkinImageView::SetClient(SkinViewClient* client)
{
    client_ = client;
    ratio_ = devicePixelRatioF();
}

void SkinImageView::CheckRatio()
{
    const double ratio = devicePixelRatioF();
    if (client_ == nullptr || ratio == ratio_)
        return;
    ratio_ = ratio;
    client_->RatioChanged(ratio);
}

bool SkinImageView::event(QEvent* event)
{
    // Moving to another screen; Qt 6.6 also says when only the ratio changed.
    const bool ratioMayChange = event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        || event->type() == QEvent::DevicePixelRatioChange
#endif
        ;
    if (ratioMayChange)
        CheckRatio();
    return QWidget::event(event);
}

void SkinImageView::paintEvent(QPaintEvent* event)
{
    CheckRatio();  // whatever changed the ratio, nothing is drawn at the old one
    QPainter painter(this);
    if (!visible_.isEmpty())
        painter.setClipRegion(visible_);
    const QImage& picture = Picture();
    if (picture.isNull())
        return;
    const QRect area = event->rect();
    const double d = picture.devicePixelRatio();
    painter.drawImage(QRectF(area), picture, QRectF(area.x() * d, area.y() * d, area.width() * d, area.height() * d));
}

void SkinImageView::mousePressEvent(QMouseEvent* event) { Forward(event, event->button() == Qt::LeftButton); }
void SkinImageView::mouseMoveEvent(QMouseEvent* event) { Forward(event, false); }
void SkinImageView::mouseReleaseEvent(QMouseEvent* event) { Forward(event, false); }

void SkinImageView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // A pointer that jumped here brings no motion of its own: the enter
    // says where it is, so the control under it lights now.
    if (client_ != nullptr) {
        const QPoint p = event->position().toPoint();
        client_->PointerEntered(p.x(), p.y());
    }
}

void SkinImageView::leaveEvent(QEvent* event)
{
    if (client_ != nullptr)
        client_->PointerLeft();
    QWidget::leaveEvent(event);
}

void SkinImageView::keyPressEvent(QKeyEvent* event)
{
    // Keys with Ctrl or Alt belong to the window (page switching, shortcuts).
    const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    if (plain && client_ != nullptr && client_->KeyPressed(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SkinImageView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    FocusLookChanged();
    // Also when the focus comes back from a box, a dialog or a menu.
    AnnounceKeyFocusSoon(*this);
}

void SkinImageView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    FocusLookChanged();
}

void SkinImageView::FocusLookChanged()
{
    if (client_ != nullptr)
        client_->FocusLookChanged();
}

void SkinImageView::Forward(QMouseEvent* event, bool press)
{
    if (client_ == nullptr)
        return;
    // The event's own buttons, not the application's idea of them: after the
    // window system has moved the window, the release it kept never reaches
    // the application (Wayland).
    const QPoint p = event->position().toPoint();
    client_->HandleMouse(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0, press);
}

} // namespace halcyrix
