/*
 * Chooses and scales skin pictures for screens with more device pixels per skin pixel. The drawing
 * ratio picks the 1x or the @2x file. LoadDevicePicture resamples what was found to the exact
 * device size and tags it with the ratio, and ToDevice maps skin coordinates the same way.
 */
#include "skin/device_pictures.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace halcyrix {

namespace {

// Rounds half away from zero: 3 at 1.5 gives 4.5 and then 5.
int DeviceCoordinate(int v, double ratio) { return static_cast<int>(std::lround(v * ratio)); }

} // namespace

double DrawingRatio(double windowRatio)
{
    if (!(windowRatio > 1.0))  // also NaN
        return 1.0;
    return std::min(windowRatio, kMaxDrawingRatio);
}

int PictureSetFor(double ratio) { return ratio > 1.0 ? 2 : 1; }

QString PictureSetFile(const QString& path, int set)
{
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    if (set == 1 || nameStart >= path.size())
        return path;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString tag = QStringLiteral("@%1x").arg(set);
    return dot > nameStart ? path.left(dot) + tag + path.mid(dot) : path + tag;
}

QImage LoadPictureOfSet(const QString& path, int set, int* loadedSet, PixelBudget* budget)
{
    if (set > 1) {
        // A 2x file that is missing, undecodable or over the budget falls back to the 1x file.
        if (QImage image = LoadSkinImage(PictureSetFile(path, set), budget); !image.isNull()) {
            *loadedSet = set;
            return image;
        }
    }
    *loadedSet = 1;
    return LoadSkinImage(path, budget);
}

bool PictureOfSetExists(const QString& path, int set)
{
    return (set > 1 && QFileInfo(PictureSetFile(path, set)).isFile()) || QFileInfo(path).isFile();
}

QImage LoadDevicePicture(const QString& path, double ratio, PixelBudget* budget, Resample how)
{
    int set = 1;
    QImage image = LoadPictureOfSet(path, PictureSetFor(ratio), &set, budget);
    if (image.isNull())
        return {};
    // Example: ratio 3 with the 2x file gives scale 1.5, so 100x40 becomes 150x60, smoothed;
    // without the 2x file the 1x one is scaled by 3, a whole step.
    const double scale = ratio / set;
    // Each side is kept at least one pixel wide when a small scale rounds it to zero.
    const QSize size(std::max(1, DeviceCoordinate(image.width(), scale)), std::max(1, DeviceCoordinate(image.height(), scale)));
    if (size != image.size()) {
        // This is checked on top of the pixels the loaded picture already took from the budget.
        const std::int64_t extra = std::int64_t{size.width()} * size.height();
        if (budget != nullptr && extra > budget->Left())
            return {};
        // Whole multiples stay sharp pixel for pixel, as Qt itself would
        // enlarge them; other steps are smoothed.
        const bool whole = scale == std::floor(scale);
        const auto mode = how == Resample::Exact || whole ? Qt::FastTransformation : Qt::SmoothTransformation;
        image = image.scaled(size, Qt::IgnoreAspectRatio, mode).convertToFormat(kSkinFormat);
        if (budget != nullptr)
            budget->Spend(image);
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

SkinRect ToDevice(const SkinRect& r, double ratio)
{
    return {DeviceCoordinate(r.Left, ratio), DeviceCoordinate(r.Top, ratio), DeviceCoordinate(r.Right, ratio),
            DeviceCoordinate(r.Bottom, ratio)};
}

SkinPoint ToDevice(SkinPoint p, double ratio) { return {DeviceCoordinate(p.X, ratio), DeviceCoordinate(p.Y, ratio)}; }

} // namespace halcyrix
