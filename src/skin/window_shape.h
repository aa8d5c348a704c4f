#pragma once

#include "skin/skin_geometry.h"

#include <QRegion>
#include <QString>

#include <optional>

class QWidget;

namespace halcyrix {

class SkinImageView;

// Where the platform knows the cursor anywhere on the screen; on Wayland a
// client learns it only while the pointer is over one of its windows.
bool CursorKnownEverywhere();

// The shape a surface's mask gives its window: every pixel of the mask not
// of the transparent colour, at whatever drawing ratio the window has.
class WindowShape {
public:
    // `window` and `view` may be null.
    WindowShape(QWidget* window, SkinImageView* view) : window_(window), view_(view) {}

    // The mask's picture (its picture sets beside it, as for every picture).
    void SetMaskFile(const QString& path) { maskPath_ = path; }
    // The window shape in skin pixels at `ratio` device pixels per skin
    // pixel; empty when the mask gives no picture.
    QRegion Region(double ratio, SkinColour transparent) const;
    // Shapes the window and what the view shows; false without a window.
    bool Apply(double ratio, SkinColour transparent);
    // The shape applied, again at another ratio; nothing where none was.
    void Reapply(double ratio);

private:
    QWidget* window_;
    SkinImageView* view_;
    QString maskPath_;
    std::optional<SkinColour> colour_;  // the shape applied
};

} // namespace halcyrix
