#include "skin/window_shape.h"

#include "skin/bitmap_file.h"
#include "skin/device_pictures.h"
#include "skin/jpeg_decoder.h"
#include "skin/skin_image_view.h"
#include "skin/window_mask.h"

#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include <vector>

namespace halcyrix {

bool CursorKnownEverywhere()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

// The mask's runs from the file of picture set `set`; nothing when that file
// gives no picture.
std::optional<std::vector<SkinRect>> MaskRuns(const QString& path, int set, SkinColour transparent)
{
    if (const auto file = BitmapFile::Open(path, kMaxImagePixels)) {
        if (auto runs = OpaqueRuns(*file, transparent, set))
            return runs;
    }
    const QImage mask = LoadSkinImage(path);
    if (mask.isNull())
        return std::nullopt;
    return OpaqueRuns(mask, transparent, set);
}

} // namespace

QRegion WindowShape::Region(double ratio, SkinColour transparent) const
{
    // A window is shaped in skin pixels; a finer mask gives every skin pixel
    // that any of its own pixels covers. The picture sets are tried as
    // LoadPictureOfSet tries them.
    const int set = PictureSetFor(ratio);
    auto runs = set > 1 ? MaskRuns(PictureSetFile(maskPath_, set), set, transparent) : std::nullopt;
    if (!runs)
        runs = MaskRuns(maskPath_, 1, transparent);
    if (!runs)
        return {};
    std::vector<QRect> rects;
    rects.reserve(runs->size());
    for (const SkinRect& r : *runs)
        rects.emplace_back(r.Left, r.Top, r.Width(), r.Height());
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

bool WindowShape::Apply(double ratio, SkinColour transparent)
{
    if (window_ == nullptr)
        return false;
    colour_ = transparent;
    // A mask limits only input on Wayland: the cut-away pixels must also be
    // transparent for the shape to be seen, which a window can only be told
    // before it first shows.
    if (!CursorKnownEverywhere() && !window_->testAttribute(Qt::WA_WState_Created))
        window_->setAttribute(Qt::WA_TranslucentBackground);
    const QRegion region = Region(ratio, transparent);
    // No mask: the window is its full rectangle, whatever shape it had before.
    if (region.isEmpty())
        window_->clearMask();
    else
        window_->setMask(region);
    if (view_ != nullptr)
        view_->SetVisibleRegion(region);
    return true;
}

void WindowShape::Reapply(double ratio)
{
    if (colour_)
        Apply(ratio, *colour_);
}

} // namespace halcyrix
