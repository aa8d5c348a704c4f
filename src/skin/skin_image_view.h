#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <functional>

namespace halcyrix {

// The picture control a skinned surface is shown in: it shows one image at
// its natural size and hands every mouse press, move and release to a
// handler, with the logical left button's state at that moment (so swapped
// buttons work as the desktop has them).
class SkinImageView : public QWidget {
    Q_OBJECT

public:
    using MouseHandler = std::function<void(int x, int y, bool leftDown)>;

    explicit SkinImageView(QWidget* parent = nullptr);

    // Shows `source` itself, not a copy: a surface's work image, which the
    // surface draws into and then tells the view where it changed. The
    // surface must stop it (ShowImage(nullptr) or SetPicture) before the
    // image goes.
    void ShowImage(const QImage* source);
    // `area` of the shown image changed.
    void Refresh(const QRect& area);
    // Shows a copy of `picture`, kept by the view itself.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return source_ != nullptr ? *source_ : picture_; }
    // Paints only inside `region` (empty: everywhere), so that a translucent
    // window shows its shape where a mask alone does not (Wayland).
    void SetVisibleRegion(const QRegion& region);
    void SetMouseHandler(MouseHandler handler) { handler_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Forward(QMouseEvent* event);

    const QImage* source_ = nullptr;
    QImage picture_;
    QRegion visible_;
    MouseHandler handler_;
};

} // namespace halcyrix
