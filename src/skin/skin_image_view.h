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

    // Shows a copy of `picture` (the view keeps its own pixels, so the
    // surface can go on drawing into its work image without copying it).
    void SetPicture(const QImage& picture);
    // Takes over only `area` of `source`, which has the picture's size.
    void UpdatePicture(const QImage& source, const QRect& area);
    const QImage& Picture() const { return picture_; }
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

    QImage picture_;
    QRegion visible_;
    MouseHandler handler_;
};

} // namespace halcyrix
