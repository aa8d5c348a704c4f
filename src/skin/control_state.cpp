/*
 * Drives each hot zone of a skinned control through hover, press and click, one pointer sample per
 * call. UpdateControl updates the main zone, then the sub-zones of its kind. A sub-zone held by a
 * press becomes the control's SubCapture, and the other sub-zones ignore the pointer until
 * release. A slider dragged by its thumb is kept held by UpdateDraggedSlider. LookOf maps the
 * resulting state to a look.
 */
#include "skin/control_state.h"

#include "skin/value_controls.h"

namespace halcyrix {

namespace {

// While the thumb is dragged the slider keeps the mouse: returns true when
// the update is complete, and sets `forceHit` when a release should count
// wherever the pointer is.
bool UpdateDraggedSlider(TSkinButton& c, HotZone& zone, const PointerState& p, bool& forceHit)
{
    // Only a slider whose thumb holds the capture is handled here, and only for its main or thumb
    // zone.
    if (c.Kind != ckSlider || c.SubCapture != &c.ThumbZone || (&zone != &c.MainZone && &zone != &c.ThumbZone))
        return false;
    if (&zone == &c.ThumbZone && c.Visible && c.ThumbZone.Held) {
        MoveThumbTo(c, p.X, p.Y);
        const auto value = ValueAtPoint(c, p.X, p.Y);
        if (value && *value != c.SliderValue)
            c.ThumbZone.Clicked = true;  // stored when the control fires
        if (p.Held()) {
            c.MainZone.Held = true;
            // The main zone is updated before the thumb, so this value replaces the one the main
            // zone's own pass set just before.
            c.MainZone.Clicked = c.ThumbZone.Clicked;
            return true;
        }
    } else if (p.Held()) {
        c.MainZone.Held = true;
        c.MainZone.Clicked = true;
        return true;
    }
    // On release, forceHit makes UpdateZoneAs count the pointer as inside, so a Pressed zone gets
    // its Clicked even when the pointer has left it.
    forceHit = !p.Held();
    return false;
}

bool UpdateZoneAs(TSkinButton& c, HotZone& zone, const PointerState& p, bool forceOutside)
{
    if (c.SubCapture != nullptr && &zone != &c.MainZone && &zone != c.SubCapture)
        return false;
    bool forceHit = false;
    if (!forceOutside && UpdateDraggedSlider(c, zone, p, forceHit))
        return true;

    const SkinRect* thumb = c.Kind == ckSlider ? &c.ThumbZone.Bounds : nullptr;
    const bool inside = !forceOutside && (forceHit || (p.Foreground && c.Visible && HitZone(zone, p.X, p.Y, thumb)));
    const bool leftDown = !forceOutside && p.LeftDown;
    bool changed = false;
    if (inside) {
        if (!zone.Hover) {
            zone.Hover = true;
            changed = true;
        }
        if (!zone.Pressed) {
            if (leftDown) {
                zone.Pressed = zone.Held = true;
                changed = true;
            }
        } else if (!leftDown && zone.Held) {
            zone.Pressed = zone.Held = false;
            zone.Clicked = true;
            changed = true;
        }
    } else {
        if (zone.Pressed || zone.Hover) {
            zone.Pressed = zone.Hover = false;
            changed = true;
        }
        // A zone left while the button is still down keeps Held, and so keeps the capture; a
        // release or a lost foreground ends it.
        if (zone.Held && !(p.Foreground && leftDown))
            zone.Held = false;
    }

    if (&zone != &c.MainZone) {
        if (c.SubCapture == nullptr && zone.Held)
            c.SubCapture = &zone;
        else if (c.SubCapture == &zone && !zone.Held)
            c.SubCapture = nullptr;
    }
    return changed;
}

} // namespace

bool UpdateZone(TSkinButton& c, HotZone& zone, const PointerState& p) { return UpdateZoneAs(c, zone, p, false); }

bool UpdateControl(TSkinButton& c, const PointerState& p)
{
    bool changed = UpdateZone(c, c.MainZone, p);
    if (c.Kind == ckSpin) {
        changed |= UpdateZone(c, c.SpinTextZone, p);
        changed |= UpdateZone(c, c.SpinUpZone, p);
        changed |= UpdateZone(c, c.SpinDownZone, p);
    } else if (c.Kind == ckSlider) {
        const bool thumbChanged = UpdateZone(c, c.ThumbZone, p);
        // A press on the thumb is never also a press on the track.
        changed |= thumbChanged;
        // Any change of the thumb, even a hover, passes the track as outside: its hover and press
        // are cleared and it cannot capture.
        changed |= UpdateZoneAs(c, c.TrackZone, p, thumbChanged);
    }
    c.Changed = changed;
    return changed;
}

Look LookOf(const TSkinButton& c, const HotZone& zone)
{
    // A checked control stays Down even when it is disabled.
    if (c.Checked)
        return Look::Down;
    if (!c.Enabled)
        return Look::Disable;
    if (!zone.Hover)
        return Look::Normal;
    return zone.Pressed ? Look::Down : Look::Over;
}

} // namespace halcyrix
