// The operations pages call on a surface's controls by name.

#include "skin/skin.h"

#include "skin/value_controls.h"

#include <algorithm>

namespace halcyrix {

// A linear search by name: with duplicate names the first control wins. No match gives null, and
// every caller below then does nothing.
TSkinButton* TSkin::FindControl(std::string_view name)
{
    for (auto& c : controls_) {
        if (c->Name == name)
            return c.get();
    }
    return nullptr;
}

// A negative group makes an independent toggle; controls that share a non-negative group form a
// radio set. The kind changes without a repaint.
void TSkin::MakeToggle(std::string_view name, int group)
{
    if (TSkinButton* c = FindControl(name)) {
        c->Kind = ckToggle;
        c->Group = group;
    }
}

void TSkin::MakeToggleList(const std::vector<std::string_view>& names, int group)
{
    for (const auto name : names)
        MakeToggle(name, group);
}

bool TSkin::IsChecked(std::string_view name)
{
    const TSkinButton* c = FindControl(name);
    return c != nullptr && c->Checked;
}

// An unchanged state returns at once. An independent toggle takes the new state and repaints
// itself. A radio button ignores unchecking; checking it paints and announces it, then clears any
// other checked member of its group, and the surface is presented once after all of them are
// painted.
void TSkin::ApplyChecked(TSkinButton& c, bool checked)
{
    if (c.Checked == checked)
        return;
    if (c.Group < 0) {
        c.Checked = checked;
        c.MainZone.Pressed = checked;
        Repaint(c);
        return;
    }
    if (!checked)
        return;  // a radio button is only unchecked by checking another
    c.Checked = true;
    c.MainZone.Pressed = true;
    PaintControl(c);
    Announce(c);
    // Every other checked member of the group is cleared here, so at most one in the group remains
    // checked after the loop.
    for (auto& other : controls_) {
        if (other.get() != &c && other->Group == c.Group && other->Checked) {
            other->Checked = false;
            other->MainZone.Pressed = false;
            PaintControl(*other);
            Announce(*other);
        }
    }
    Present(false);
}

void TSkin::SetChecked(std::string_view name, bool checked)
{
    if (TSkinButton* c = FindControl(name))
        ApplyChecked(*c, checked);
}

void TSkin::SetCheckedList(const std::vector<std::string_view>& names, bool checked)
{
    for (const auto name : names)
        SetChecked(name, checked);
}

// An unchanged state returns early, so no repaint happens for nothing.
void TSkin::SetEnabled(std::string_view name, bool enabled)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr || c->Enabled == enabled)
        return;
    c->Enabled = enabled;
    Repaint(*c);
}

void TSkin::SetEnabledList(const std::vector<std::string_view>& names, bool enabled)
{
    for (const auto name : names)
        SetEnabled(name, enabled);
}

void TSkin::SetCaption(std::string_view name, const QString& text)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr || c->Caption == text)
        return;
    c->Caption = text;
    Repaint(*c);
}

void TSkin::SetElide(std::string_view name, Qt::TextElideMode mode)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr || c->Elide == mode)
        return;
    c->Elide = mode;
    Repaint(*c);
}

// The colours are always stored, but a repaint happens only when asked for, so a caller can set
// several controls before repainting.
void TSkin::SetColours(std::string_view name, SkinColour textColour, SkinColour backColour, bool repaint)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr)
        return;
    c->TextColour = textColour;
    c->BackColour = backColour;
    if (repaint)
        Repaint(*c);
}

// Nothing is repainted here. A text rectangle smaller than 1 x 1 keeps the current one; a negative
// colour keeps the current text colour. A static label is disabled, and it gets the StaticText
// role unless a role was already set.
void TSkin::SetLabel(std::string_view name, const QString& text, int align, int fontSize, long long textColour,
                     bool isStatic, bool wordWrap, const SkinRect& textRect)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr)
        return;
    c->Caption = text;
    if (textRect.Width() >= 1 && textRect.Height() >= 1)
        c->TextRect = textRect;
    c->WordWrap = wordWrap;
    c->TextAlign = align;
    c->FontSize = fontSize;
    if (textColour >= 0)
        c->TextColour = static_cast<SkinColour>(textColour);
    if (isStatic) {
        c->Enabled = false;
        if (c->AccessibleRole == QAccessible::NoRole)
            c->AccessibleRole = QAccessible::StaticText;
    }
}

void TSkin::MakeSwatch(std::string_view name)
{
    if (TSkinButton* c = FindControl(name))
        c->Kind = ckSwatch;
}

void TSkin::SetSwatchColour(std::string_view name, SkinColour colour)
{
    if (TSkinButton* c = FindControl(name)) {
        c->SwatchColour = colour;
        Repaint(*c);
    }
}

void TSkin::MakePicture(std::string_view name)
{
    if (TSkinButton* c = FindControl(name)) {
        c->Kind = ckPicture;
        c->Visible = false;
    }
}

void TSkin::ShowPicture(std::string_view name, const QString& folder, const QString& fileName)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr || c->Kind != ckPicture || workImage_.isNull())
        return;
    // The new path is stored first because DrawPicture reads it from the control; on failure the
    // previous path is put back, so a later redraw still uses the last picture that loaded.
    const QString previous = std::exchange(c->PictureFile, folder + fileName);
    if (!DrawPicture(*c)) {
        c->PictureFile = previous;
        return;
    }
    Present(true);
}

// The picture is loaded for the current pixel ratio, and the control's bounds are turned into
// device pixels; the picture is then pasted, cut to that size, into both the normal look and the
// work image. A picture that does not load changes nothing and returns false.
bool TSkin::DrawPicture(TSkinButton& c)
{
    const QImage picture = LoadDevicePicture(c.PictureFile, ratio_);
    if (picture.isNull())
        return false;
    // Into the normal look as well, so that the picture survives repaints.
    const SkinRect r = Device(c.MainZone.Bounds);
    normalLook_.Paste(picture, {r.Left, r.Top}, {r.Width(), r.Height()});
    CopyBlock(workImage_, picture, {r.Left, r.Top}, {r.Width(), r.Height()});
    return true;
}

void TSkin::SetStateImages(std::string_view name, const QString& folder, const QString& normalFile,
                           const QString& overFile, const QString& downFile, const SkinRect& rect,
                           const QString& maskFile)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr)
        return;
    // Full paths are kept; an empty mask name stays empty instead of becoming the bare folder.
    c->OwnFiles = {folder + normalFile, folder + overFile, folder + downFile,
                   maskFile.isEmpty() ? QString() : folder + maskFile, rect};
    LoadOwnImages(*c);
}

void TSkin::LoadOwnImages(TSkinButton& c)
{
    const TSkinButton::OwnImageFiles& files = c.OwnFiles;
    if (files.Normal.isEmpty() && files.Over.isEmpty() && files.Down.isEmpty())
        return;  // a control without pictures of its own
    // The normal picture shows at once; the hover and pressed ones (a dozen
    // large pictures on the button page, most never shown in a session) are
    // decoded when first drawn. All three must be there, or none is used.
    c.OwnNormalImage = StateImage(files.Normal, files.Rect, Resample::Smooth);
    // Images derived from an earlier load are dropped, so a reload for another ratio keeps none of
    // the old ones.
    c.OwnOverImage = c.OwnDownImage = c.OwnImageMask = QImage();
    const int set = PictureSetFor(ratio_);
    // Over and Down are only checked for existence in the ratio's picture set, not decoded; if
    // either is missing, or the normal picture fails, the normal picture and image area are
    // cleared, so the control has no images of its own.
    if (!c.OwnNormalImage.isNull() && PictureOfSetExists(files.Over, set) && PictureOfSetExists(files.Down, set)) {
        // Pixel for pixel: its white must stay exactly white.
        c.OwnImageMask = files.Mask.isEmpty() ? QImage() : StateImage(files.Mask, files.Rect, Resample::Exact);
        c.ImageArea = files.Rect;
    } else {
        c.OwnNormalImage = QImage();
        c.ImageArea = {};
    }
}

// The normal look, or a control whose own images did not load, returns the normal image (null in
// the second case). Over and Down are decoded on first use, and if that fails they fall back to
// the normal image.
const QImage& TSkin::OwnImage(TSkinButton& c, Look look)
{
    if (look == Look::Normal || c.OwnNormalImage.isNull())
        return c.OwnNormalImage;
    const bool over = look == Look::Over;
    QImage& image = over ? c.OwnOverImage : c.OwnDownImage;
    if (image.isNull()) {
        image = StateImage(over ? c.OwnFiles.Over : c.OwnFiles.Down, c.OwnFiles.Rect, Resample::Smooth);
        // Unreadable after all: the control shows no highlight rather than none of its pictures.
        if (image.isNull())
            image = c.OwnNormalImage;
    }
    return image;
}

QImage TSkin::StateImage(const QString& path, const SkinRect& rect, Resample how)
{
    // The cache key joins path, rectangle and resampling mode, such as "a.bmp|0,0,40,20|1".
    // Results are cached even when null, so a failing file is not decoded again.
    const QString key = QStringLiteral("%1|%2,%3,%4,%5|%6")
                            .arg(path)
                            .arg(rect.Left)
                            .arg(rect.Top)
                            .arg(rect.Right)
                            .arg(rect.Bottom)
                            .arg(static_cast<int>(how));
    if (const auto found = stateImages_.find(key); found != stateImages_.end())
        return found->second;
    QImage image;
    if (!rect.Empty()) {
        // Only the rectangle's size matters: it is moved to the origin, converted to device
        // pixels, and the picture (charged to budget_) is cut to its top-left part of that size.
        const SkinRect device = ToDevice(SkinRect{0, 0, rect.Width(), rect.Height()}, ratio_);
        image = TopLeftPart(LoadDevicePicture(path, ratio_, &budget_, how), QSize(device.Width(), device.Height()));
    }
    stateImages_.emplace(key, image);
    return image;
}

// The area control gives its bounds and is hidden, so it serves only as a marker.
void TSkin::SetImageArea(std::string_view name, std::string_view areaName)
{
    TSkinButton* c = FindControl(name);
    TSkinButton* area = FindControl(areaName);
    if (c == nullptr || area == nullptr)
        return;
    c->ImageArea = area->MainZone.Bounds;
    area->Visible = false;
}

void TSkin::MakeSpin(std::string_view name, int min, int max, int value, bool showNumber, const QString& text)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr)
        return;
    c->Kind = ckSpin;
    c->SpinMin = min;
    c->SpinMax = max;
    c->ShowNumber = showNumber;
    // The zones are built before the value is stored; neither step repaints.
    BuildSpinZones(*c);
    StoreSpinValue(*c, value, text);
}

void TSkin::SetSpinValue(std::string_view name, int value, const QString& text)
{
    if (TSkinButton* c = FindControl(name)) {
        StoreSpinValue(*c, value, text);
        Repaint(*c);
    }
}

void TSkin::SetSpinNumbers(std::string_view name, std::vector<std::optional<int>> numbers)
{
    // The numbers are stored without a repaint; they show at the next paint.
    if (TSkinButton* c = FindControl(name))
        c->SpinNumbers = std::move(numbers);
}

void TSkin::MakeSlider(std::string_view name, int min, int max, int value, bool reversed)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr)
        return;
    c->Kind = ckSlider;
    c->SliderMin = min;
    c->SliderMax = max;
    c->SliderReversed = reversed;
    // Track and thumb start again from the main zone before the thumb is sized to the thumb
    // image's device-independent size.
    c->TrackZone = c->MainZone;
    c->ThumbZone = c->MainZone;
    const QSize thumb = thumbImage_.deviceIndependentSize().toSize();
    SizeThumb(*c, thumb.width(), thumb.height());
    StoreSliderValue(*c, value);
}

void TSkin::SetSliderValue(std::string_view name, int value)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr)
        return;
    StoreSliderValue(*c, value);
    Repaint(*c);
}

void TSkin::MakeLevelBar(std::string_view name, int min, int max, int value, int warning, bool showPercent,
                         bool reversed)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr)
        return;
    c->Kind = ckLevel;
    c->LevelMin = min;
    c->LevelMax = max;
    c->ShowPercent = showPercent;
    c->LevelReversed = reversed;
    c->LevelWarning = warning;
    StoreLevelValue(*c, value);
}

void TSkin::SetLevelValue(std::string_view name, int value)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr)
        return;
    StoreLevelValue(*c, value);
    Repaint(*c);
}

void TSkin::SetLevelWarning(std::string_view name, int percent)
{
    if (TSkinButton* c = FindControl(name)) {
        c->LevelWarning = percent;
        Repaint(*c);
    }
}

void TSkin::SetAccessibleName(std::string_view name, const QString& text)
{
    TSkinButton* c = FindControl(name);
    if (c == nullptr || c->AccessibleName == text)
        return;
    c->AccessibleName = text;
    Announce(*c);
}

void TSkin::SetAccessibleRole(std::string_view name, QAccessible::Role role)
{
    if (TSkinButton* c = FindControl(name))
        c->AccessibleRole = role;
}

void TSkin::Press(TSkinButton& c)
{
    // Only an enabled, visible control whose FireCounts check passes fires.
    if (c.Enabled && c.Visible && FireCounts(c, -1, -1, false))
        Fire(c);
}

void TSkin::Step(TSkinButton& c, int steps)
{
    // A spin control flags its up or down arrow and is pressed; zero steps do nothing. A slider
    // moves by `steps` through SetValueOf.
    if (c.Kind == ckSpin && steps != 0) {
        (steps > 0 ? c.SpinUpZone : c.SpinDownZone).Clicked = true;
        Press(c);
    } else if (c.Kind == ckSlider) {
        SetValueOf(c, c.SliderValue + steps);
    }
}

void TSkin::SetValueOf(TSkinButton& c, int value)
{
    if (!c.Enabled || !c.Visible)
        return;
    if (c.Kind == ckSpin) {
        // The last step is the arrow's own, so the page hears of it as of a click.
        const int target = std::clamp(value, c.SpinMin, c.SpinMax);
        if (target == c.SpinValue)
            return;
        (target > c.SpinValue ? c.SpinUpZone : c.SpinDownZone).Clicked = true;
        StoreSpinValue(c, target > c.SpinValue ? target - 1 : target + 1, QString());
        Press(c);
    } else if (c.Kind == ckSlider) {
        const int before = c.SliderValue;
        StoreSliderValue(c, value);
        // A slider fires only when the stored value actually changed, so a request that
        // StoreSliderValue leaves at the same value stays silent.
        if (c.SliderValue != before)
            Fire(c);
    }
}

} // namespace halcyrix
