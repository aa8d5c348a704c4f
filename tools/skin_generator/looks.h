#pragma once

#include "skin_layout.h"

#include <QImage>

class QPainter;

namespace halcyrix::skingen {

enum class LookKind { Normal, Over, Down, Disable };

// The background every look starts from: gradient, panels, title band.
QImage DrawBackground(const Surface& surface);

// Draws one control in one look onto a look image.
void DrawControl(QImage& image, const Control& control, LookKind look);

// White outside the rounded window outline, black inside.
QImage DrawMask(const Surface& surface);

// The product's name as a wordmark, left-aligned in `box`.
void DrawWordmark(QPainter& painter, const QRect& box, int pixelSize);

// The slider thumb; its pixel at (0, height / 2) is the transparent colour.
QImage DrawThumb();

} // namespace halcyrix::skingen
