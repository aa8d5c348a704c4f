#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

namespace halcyrix {

class TSkin;

// What a SkinImageView tells the surface shown in it.
class SkinViewClient {
public:
    // A press, move or release at (x, y) in view coordinates. leftDown is
    // the logical left button as the event itself reports it (so swapped
    // buttons work as the desktop has them); press is true for the left
    // button going down.
    virtual void HandleMouse(int x, int y, bool leftDown, bool press) = 0;
    // The pointer came into the view at (x, y), perhaps in one jump with no
    // motion inside.
    virtual void PointerEntered(int x, int y) = 0;
    // The pointer has left the view.
    virtual void PointerLeft() = 0;
    // The view now shows on a screen of another device pixel ratio.
    virtual void RatioChanged(double ratio) = 0;
    // The surface itself, whose controls the view's accessible children are.
    virtual TSkin* Surface() = 0;
    // A key while the view has the focus; true when it worked a control.
    virtual bool KeyPressed(int key) = 0;
    // The view gained or lost the focus, or the window its keyboard mode.
    virtual void FocusLookChanged() = 0;

protected:
    ~SkinViewClient() = default;
};

// The picture control a skinned surface is shown in: it shows one image at
// its natural size in logical pixels (a picture of device pixel ratio 2 has
// twice as many pixels) and hands every mouse event, the pointer leaving
// and changes of the screen's pixel ratio to its client. It takes the focus
// from Tab only, so that a click leaves the focus where it was (a key field
// of a dialog keeps it), and hands its client the keys that work controls.
class SkinImageView : public QWidget {
    Q_OBJECT

public:
    explicit SkinImageView(QWidget* parent = nullptr);

    // Shows `source` itself, not a copy: a surface's work image, which the
    // surface draws into and then tells the view where it changed. The
    // surface must stop it (ShowImage(nullptr) or SetPicture) before the
    // image goes.
    void ShowImage(const QImage* source);
    // `area` (logical pixels) of the shown image changed.
    void Refresh(const QRect& area);
    // Shows a copy of `picture`, kept by the view itself.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return source_ != nullptr ? *source_ : picture_; }
    // Paints only inside `region` (empty: everywhere), so that a translucent
    // window shows its shape where a mask alone does not (Wayland).
    void SetVisibleRegion(const QRegion& region);
    // null: events go nowhere.
    void SetClient(SkinViewClient* client);
    TSkin* Surface() const { return client_ != nullptr ? client_->Surface() : nullptr; }
    // Tells the client that its focus ring may have to show or go.
    void FocusLookChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Forward(QMouseEvent* event, bool press);
    void FitToPicture();
    void CheckRatio();

    const QImage* source_ = nullptr;
    QImage picture_;
    QRegion visible_;
    SkinViewClient* client_ = nullptr;
    double ratio_ = 1.0;  // the screen's ratio the client last heard of
};

} // namespace halcyrix
