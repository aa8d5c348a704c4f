#pragma once

#include "skin_layout.h"

#include <QImage>

class QPainter;

namespace halcyrix::skingen {

enum class LookKind { Normal, Over, Down, Disable };

// A picture of `size` drawn at `scale` device pixels per skin pixel: the
// painter works in skin pixels whatever the scale.
QImage NewPicture(QSize size, int scale);

// The background every look starts from: gradient, panels, title band.
QImage DrawBackground(const Surface& surface, int scale = 1);

// Draws one control in one look onto a look image.
void DrawControl(QImage& image, const Control& control, LookKind look);

// White outside the rounded window outline, black inside. At scale 2 every
// pixel of the 1x mask becomes a 2x2 block: a window's shape is set in whole
// skin pixels, so a finer outline could not be honoured.
QImage DrawMask(const Surface& surface, int scale = 1);

// The product's name as a wordmark, left-aligned in `box`.
void DrawWordmark(QPainter& painter, const QRect& box, int pixelSize);

// The slider thumb; its pixel at (0, height / 2) is the transparent colour.
QImage DrawThumb(int scale = 1);

} // namespace halcyrix::skingen
