#pragma once

#include "skin/bitmap_file.h"
#include "skin/pixel_copy.h"
#include "skin/skin_geometry.h"

#include <QImage>
#include <QString>

namespace halcyrix {

// Skins are drawn in skin pixels; a screen may have more device pixels per
// skin pixel (its device pixel ratio). Such screens get a skin's 2x pictures,
// named as Qt names them ("name@2x.bmp" beside "name.bmp"); a skin without
// them has its 1x pictures enlarged.

// Beyond this ratio the surface draws at 4 and Qt enlarges the rest.
inline constexpr double kMaxDrawingRatio = 4.0;

// The ratio a surface draws at for a window of `windowRatio`: within 1..4.
double DrawingRatio(double windowRatio);

// The picture set a drawing ratio calls for: 2 above 1, else 1.
int PictureSetFor(double ratio);

// "dir/name@2x.ext" for "dir/name.ext" in set 2; the path itself in set 1
// or when it names no file.
QString PictureSetFile(const QString& path, int set);

// A picture of set `set` where the skin has it, else the 1x file; `loadedSet`
// says which one came. Null like LoadSkinImage.
QImage LoadPictureOfSet(const QString& path, int set, int* loadedSet, PixelBudget* budget = nullptr);

// Whether LoadPictureOfSet would find a file for `path` in `set`, without
// reading it.
bool PictureOfSetExists(const QString& path, int set);

// How a picture is brought to the device's size: smoothly, or pixel by pixel
// where its exact colours matter (masks and keyed pictures).
enum class Resample { Smooth, Exact };

// A skin picture ready to draw at `ratio`: from the set the ratio calls for,
// resampled so that one of its pixels is one device pixel, with `ratio` as
// its device pixel ratio. Null like LoadSkinImage, and when the resampled
// picture does not fit what is left of `budget`.
QImage LoadDevicePicture(const QString& path, double ratio, PixelBudget* budget = nullptr,
                         Resample how = Resample::Smooth);

// A rectangle or point in device pixels at `ratio`. Edges are rounded one by
// one, so rectangles that touch in skin pixels still touch.
SkinRect ToDevice(const SkinRect& r, double ratio);
SkinPoint ToDevice(SkinPoint p, double ratio);

} // namespace halcyrix
