/*
 * Keeps the values of spin boxes, sliders and level bars and the geometry that goes with them in a
 * TSkinButton. A spin box is split into a text zone and up and down zones; its clicks step
 * SpinValue within SpinMin..SpinMax, and an optional SpinNumbers maps each step to the number
 * shown. A slider, straight or round, turns its value into a thumb position (PlaceThumb) and a
 * pointer position into a value (ValueAtPoint). While the thumb is dragged it follows the pointer
 * (MoveThumbTo) and snaps back to its value on release (FireSlider). SizeThumb must run before the
 * first PlaceThumb, since PlaceThumb keeps an empty thumb empty. A level bar turns its value into
 * a percent, a caption and a fill rectangle.
 */
#include "skin/value_controls.h"

#include "platform/percent_of_range.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>

namespace halcyrix {

namespace {

// The thumb is shifted without resizing, once per axis. A thumb larger than the track has its left
// or top edge lined up with the track and overhangs on the other side.
void KeepThumbInTrack(TSkinButton& c)
{
    SkinRect& t = c.ThumbZone.Bounds;
    const SkinRect& track = c.TrackZone.Bounds;
    if (t.Left < track.Left) {
        const int shift = track.Left - t.Left;
        t.Left += shift;
        t.Right += shift;
    } else if (t.Right > track.Right) {
        const int shift = t.Right - track.Right;
        t.Left -= shift;
        t.Right -= shift;
    }
    if (t.Top < track.Top) {
        const int shift = track.Top - t.Top;
        t.Top += shift;
        t.Bottom += shift;
    } else if (t.Bottom > track.Bottom) {
        const int shift = t.Bottom - track.Bottom;
        t.Top -= shift;
        t.Bottom -= shift;
    }
}

void CentreThumbAtAngle(TSkinButton& c, double angle)
{
    const HotZone& m = c.MainZone;
    // The angle is in degrees from StartAngle; the point sits MidRadius from the centre. With y
    // growing downward, growing angles turn clockwise on screen. The position is truncated, not
    // rounded.
    const double theta = (m.StartAngle + angle) * M_PI / 180.0;
    const int px = static_cast<int>(m.MidRadius * std::cos(theta) + m.Centre.X);
    const int py = static_cast<int>(m.MidRadius * std::sin(theta) + m.Centre.Y);
    SkinRect& t = c.ThumbZone.Bounds;
    const int w = t.Width(), h = t.Height();
    t.Left = px - w / 2;
    t.Top = py - h / 2;
    t.Right = t.Left + w;
    t.Bottom = t.Top + h;
}

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

} // namespace

void BuildSpinZones(TSkinButton& c)
{
    const SkinRect r = c.MainZone.Bounds;
    c.SpinTextZone = c.MainZone;
    c.SpinUpZone = c.MainZone;
    c.SpinDownZone = c.MainZone;
    // The text zone takes all but the rightmost 16 pixels, and both arrows share the last 15
    // columns. With bounds 0..60 by 0..21, the text ends at 44, the arrows start at 45, up ends at
    // 11 and down starts at 12.
    c.SpinTextZone.Bounds.Right = r.Right - 16;
    c.SpinUpZone.Bounds.Left = r.Right - 15;
    c.SpinDownZone.Bounds.Left = r.Right - 15;
    c.SpinUpZone.Bounds.Bottom = r.Bottom - (r.Bottom - r.Top) / 2;
    c.SpinDownZone.Bounds.Top = c.SpinUpZone.Bounds.Bottom + 1;
}

void StoreSpinValue(TSkinButton& c, int value, const QString& text)
{
    if (c.Kind != ckSpin)
        return;
    c.SpinValue = std::max(c.SpinMin, std::min(value, c.SpinMax));
    // Without ShowNumber the caption becomes the given text, which may be empty.
    c.Caption = c.ShowNumber ? QString::number(c.SpinValue) : text;
}

bool FireSpin(TSkinButton& c)
{
    // Both flags are consumed. Up wins when both are set, and a step that would leave
    // SpinMin..SpinMax does not count, so an up click at SpinMax changes nothing.
    const bool up = std::exchange(c.SpinUpZone.Clicked, false);
    const bool down = std::exchange(c.SpinDownZone.Clicked, false);
    c.SpinTextZone.Clicked = false;
    bool counts = false;
    if (up) {
        if (c.SpinValue + 1 <= c.SpinMax) {
            ++c.SpinValue;
            counts = true;
        }
    } else if (down && c.SpinValue - 1 >= c.SpinMin) {
        --c.SpinValue;
        counts = true;
    }
    // A step renews the caption (the page sets a text of its own in its
    // callback); a click that changed nothing keeps what is shown.
    if (counts)
        StoreSpinValue(c, c.SpinValue, QString());
    return counts;
}

void SizeThumb(TSkinButton& c, int tw, int th)
{
    const SkinRect& track = c.TrackZone.Bounds;
    // The thumb is tw × th at the track's top, with its left at 0 until PlaceThumb moves it. A
    // track narrower than half the thumb or shorter than it gets an empty thumb, which hides the
    // thumb and its fill.
    if (tw > 0 && th > 0 && track.Width() > tw / 2 && track.Height() >= th)
        c.ThumbZone.Bounds = {0, track.Top, tw, track.Top + th};
    else
        c.ThumbZone.Bounds = {};
}

void StoreSliderValue(TSkinButton& c, int value)
{
    if (c.Kind != ckSlider)
        return;
    c.SliderValue = std::max(c.SliderMin, std::min(value, c.SliderMax));
    // The clamped value moves the thumb only when the user is not dragging it.
    if (!ThumbDragged(c))
        PlaceThumb(c);
}

void PlaceThumb(TSkinButton& c)
{
    SkinRect& t = c.ThumbZone.Bounds;
    if (t.Empty() || c.SliderMax <= c.SliderMin) {
        t = {};
        return;
    }
    const int span = c.SliderMax - c.SliderMin;
    const int u = c.SliderReversed ? c.SliderMax - c.SliderValue : c.SliderValue - c.SliderMin;
    if (!c.MainZone.Round) {
        // A straight thumb travels the track's width less its own. With a track from 10 to 120, a
        // thumb 10 wide, a range of 0..50 and a value of 20, the scale is 2 and the left edge
        // lands at 50. A reversed slider counts from SliderMax.
        const float scale = static_cast<float>(c.TrackZone.Bounds.Width() - t.Width()) / static_cast<float>(span);
        const int width = t.Width();
        t.Left = c.TrackZone.Bounds.Left + static_cast<int>(static_cast<float>(u) * scale + 0.5f);
        t.Right = t.Left + width;
    } else {
        // The angle from the start is kept in ThumbZone.Sweep, which SliderFillRects reads to end
        // the fill.
        const double angle = c.MainZone.Sweep / span * u + 0.5;
        c.ThumbZone.Sweep = angle;
        CentreThumbAtAngle(c, angle);
    }
    KeepThumbInTrack(c);
}

bool ThumbDragged(const TSkinButton& c) { return c.SubCapture == &c.ThumbZone && c.ThumbZone.Held; }

std::optional<int> ValueAtPoint(const TSkinButton& c, int x, int y)
{
    if (c.SliderMax <= c.SliderMin)
        return std::nullopt;
    const SkinRect& track = c.TrackZone.Bounds;
    // Only x is clamped to the track; y counts only for a round slider.
    x = Clamp(x, track.Left, track.Right);
    const int span = c.SliderMax - c.SliderMin;
    int f = 0;
    if (!c.MainZone.Round) {
        if (track.Width() <= 0)
            return std::nullopt;
        // The track is cut into span + 1 equal bands, one value each. With a 100-pixel track and a
        // span of 4, pixels 0–19 give 0 and 80–99 give 4; the right edge gives 5, which the final
        // clamp brings back to 4.
        const float s = static_cast<float>(span + 1) / static_cast<float>(track.Width());
        f = static_cast<int>(static_cast<float>(x - track.Left) * s);
    } else {
        const double a = AngleBetween(c.MainZone.Centre, c.MainZone.ArcStart, {x, y});
        // A point past the sweep gives no value rather than the nearest end.
        if (a > c.MainZone.Sweep || c.MainZone.Sweep <= 0)
            return std::nullopt;
        const float s = static_cast<float>(span) / static_cast<float>(c.MainZone.Sweep);
        f = static_cast<int>(static_cast<float>(a) * s + 0.5f);
    }
    const int value = c.SliderReversed ? c.SliderMax - f : c.SliderMin + f;
    return Clamp(value, c.SliderMin, c.SliderMax);
}

bool ValueFromPoint(TSkinButton& c, int x, int y)
{
    const auto value = ValueAtPoint(c, x, y);
    // An unchanged value returns false, so no click is fired for it.
    if (!value || *value == c.SliderValue)
        return false;
    c.SliderValue = *value;
    if (!ThumbDragged(c))
        PlaceThumb(c);
    return true;
}

void MoveThumbTo(TSkinButton& c, int x, int y)
{
    SkinRect& t = c.ThumbZone.Bounds;
    // A straight thumb centres on x and keeps its height. An arc thumb follows the angle unless
    // the pointer is past the sweep. A round thumb that is not an arc only gets kept in the track.
    if (!c.MainZone.Round) {
        const int width = t.Width();
        t.Left = x - width / 2;
        t.Right = t.Left + width;
    } else if (c.MainZone.Arc) {
        const double a = AngleBetween(c.MainZone.Centre, c.MainZone.ArcStart, {x, y});
        if (a <= c.MainZone.Sweep) {
            c.ThumbZone.Sweep = a;
            CentreThumbAtAngle(c, a);
        }
    }
    KeepThumbInTrack(c);
}

bool FireSlider(TSkinButton& c, int x, int y, bool held)
{
    const bool thumb = std::exchange(c.ThumbZone.Clicked, false);
    const bool track = std::exchange(c.TrackZone.Clicked, false);
    if (!thumb && !track)
        return false;
    const bool counts = ValueFromPoint(c, x, y);
    // On release of a thumb drag the thumb leaves the pointer's spot for the place its value
    // gives.
    if (thumb && !held)
        PlaceThumb(c);  // on release the thumb snaps to its value
    return counts;
}

std::vector<SkinRect> SliderFillRects(const TSkinButton& c)
{
    const SkinRect& track = c.TrackZone.Bounds;
    const SkinRect& t = c.ThumbZone.Bounds;
    if (t.Empty())
        return {};
    if (!c.MainZone.Arc)
        return {{track.Left, track.Top, t.Left + t.Width() / 2, track.Bottom}};

    // One rectangle per quarter of the circle from the start angle to the
    // thumb; the quarter the thumb is in is cut at the thumb's centre.
    const int cx = c.MainZone.Centre.X, cy = c.MainZone.Centre.Y;
    const int tx = t.Left + t.Width() / 2, ty = t.Top + t.Height() / 2;
    const double e = c.MainZone.StartAngle + c.ThumbZone.Sweep;
    std::vector<SkinRect> rects;
    double a = c.MainZone.StartAngle;
    // Each pass covers one quarter from the current angle; the guard caps it at 8. For a start of
    // 135 and a thumb sweep of 100 (end 235), the first pass fills the lower-left quarter whole.
    // The second fills the upper-left quarter up to the thumb's x, and the loop stops at 270.
    for (int guard = 0; a < e && guard < 8; ++guard) {
        SkinRect r;
        double next;
        if (a < 90) {
            r = {cx, cy, track.Right, track.Bottom};
            if (e < 45) r.Bottom = ty; else if (e < 90) r.Left = tx;
            next = 90;
        } else if (a < 180) {
            r = {track.Left, cy, cx, track.Bottom};
            if (e < 135) r.Left = tx; else if (e < 180) r.Top = ty;
            next = 180;
        } else if (a < 270) {
            r = {track.Left, track.Top, cx, cy};
            if (e < 225) r.Top = ty; else if (e < 270) r.Right = tx;
            next = 270;
        } else if (a < 360) {
            r = {cx, track.Top, track.Right, cy};
            if (e < 315) r.Right = tx; else if (e < 360) r.Bottom = ty;
            next = 360;
        } else {
            r = {cx, cy, track.Right, track.Bottom};
            if (e < 405) r.Bottom = ty; else if (e < 450) r.Left = tx;
            next = e;
        }
        rects.push_back(r);
        a = next;
    }
    return rects;
}

void StoreLevelValue(TSkinButton& c, int value)
{
    if (c.Kind != ckLevel)
        return;
    // The level value is stored as given, unclamped; a negative value later reads as unknown.
    c.LevelValue = value;
    c.Caption = LevelCaption(c);
}

std::optional<int> SpinShownNumber(const TSkinButton& c)
{
    if (c.SpinNumbers.empty())
        return c.SpinValue;
    // A step's index counts from SpinMin, worked in long long so the subtraction cannot overflow.
    // An index past the list or an empty slot shows no number.
    const long long at = static_cast<long long>(c.SpinValue) - c.SpinMin;
    if (at < 0 || at >= static_cast<long long>(c.SpinNumbers.size()))
        return std::nullopt;
    return c.SpinNumbers[static_cast<std::size_t>(at)];
}

std::pair<int, int> SpinShownRange(const TSkinButton& c)
{
    std::optional<int> low, high;
    for (const std::optional<int>& n : c.SpinNumbers) {
        if (!n)
            continue;
        low = low ? std::min(*low, *n) : *n;
        high = high ? std::max(*high, *n) : *n;
    }
    // When no step has a number, the range is the steps themselves.
    if (!low)
        return {c.SpinMin, c.SpinMax};
    return {*low, *high};
}

int SpinStepNearest(const TSkinButton& c, int number)
{
    if (c.SpinNumbers.empty())
        return std::clamp(number, c.SpinMin, c.SpinMax);
    int best = c.SpinValue;
    long long bestDistance = -1;
    // Only steps that exist both in the list and in SpinMin..SpinMax are searched; on a tie the
    // earlier step wins. With SpinMin 1, numbers 10, 20, 40 and a target of 32, the distances are
    // 22, 12 and 8, so step 3 is returned. With no number set, SpinValue stays.
    const int steps = std::min<int>(static_cast<int>(c.SpinNumbers.size()), c.SpinMax - c.SpinMin + 1);
    for (int i = 0; i < steps; ++i) {
        const std::optional<int>& n = c.SpinNumbers[static_cast<std::size_t>(i)];
        if (!n)
            continue;
        const long long distance = std::llabs(static_cast<long long>(*n) - number);
        if (bestDistance < 0 || distance < bestDistance) {
            best = c.SpinMin + i;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<int> LevelPercent(const TSkinButton& c)
{
    if (c.Kind != ckLevel || c.LevelValue < 0)
        return std::nullopt;
    return PercentOfRange(c.LevelValue, c.LevelMin, c.LevelMax);
}

QString LevelCaption(const TSkinButton& c)
{
    if (!c.ShowPercent)
        return {};
    const std::optional<int> p = LevelPercent(c);
    // An unknown level shows "?" when percents are shown.
    return p ? QStringLiteral("%1%").arg(*p) : QStringLiteral("?");
}

int LevelFillPercent(const TSkinButton& c) { return FilledPercentOfRange(c.LevelValue, c.LevelMin, c.LevelMax); }

SkinRect LevelFillRect(const TSkinButton& c)
{
    SkinRect r = c.MainZone.Bounds;
    const int f = LevelFillPercent(c);
    // A bar taller than wide fills vertically. With a height of 50 and a fill of 40, 30 pixels are
    // cut from the top, or from the bottom when reversed. A wide bar loses its right part, or its
    // left when reversed.
    if (r.Width() < r.Height()) {
        const int cut = (100 - f) * r.Height() / 100;
        if (c.LevelReversed) r.Bottom -= cut; else r.Top += cut;
    } else {
        const int cut = (100 - f) * r.Width() / 100;
        if (c.LevelReversed) r.Left += cut; else r.Right -= cut;
    }
    return r;
}

} // namespace halcyrix
