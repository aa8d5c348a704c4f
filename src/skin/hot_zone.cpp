/*
 * Builds a control's main hit zone from its line and tests points against it, narrowing from
 * rectangle to ring to arc.
 */
#include "skin/hot_zone.h"

#include <cmath>

namespace halcyrix {

HotZone MakeMainZone(const ControlLine& l)
{
    HotZone z;
    z.Bounds = {l.X, l.Y, l.X + l.W, l.Y + l.H};
    z.Centre = {l.Cx, l.Cy};
    z.OuterRadius = l.Outer;
    z.InnerRadius = l.Inner;
    z.ArcStart = {l.Sx, l.Sy};
    z.ArcEnd = {l.Ex, l.Ey};
    z.Round = l.Cx >= 0 && l.Cy >= 0 && l.Outer > 0 && l.Inner > 0 && l.Inner < l.Outer;
    if (z.Round) {
        // Integer halfway radius: outer 40 and inner 20 give 30, and outer 41 gives 30 as well.
        z.MidRadius = (l.Outer + l.Inner) / 2;
        z.Arc = l.Sx >= 0 && l.Sy >= 0 && l.Ex >= 0 && l.Ey >= 0;
        if (z.Arc) {
            z.Sweep = AngleBetween(z.Centre, z.ArcStart, z.ArcEnd);
            z.StartAngle = Direction(l.Sx - l.Cx, l.Sy - l.Cy);
        }
    }
    return z;
}

bool HitZone(const HotZone& zone, int x, int y, const SkinRect* thumb)
{
    if (!zone.Bounds.ContainsInclusive(x, y))
        return false;
    if (!zone.Round)
        return true;
    const double dx = x - zone.Centre.X;
    const double dy = y - zone.Centre.Y;
    // Truncation widens the ring: a point 40.9 from the centre counts as 40 and hits an outer
    // radius of 40.
    const auto distance = static_cast<long long>(std::sqrt(dx * dx + dy * dy));
    if (distance > zone.OuterRadius || (zone.InnerRadius >= 1 && distance < zone.InnerRadius))
        return false;
    if (!zone.Arc)
        return true;
    if (AngleBetween(zone.Centre, zone.ArcStart, {x, y}) <= zone.Sweep)
        return true;
    // Outside the sweep, the slider's thumb rectangle still hits, so a thumb at an arc's end can
    // still be pressed.
    return thumb != nullptr && thumb->ContainsInclusive(x, y);
}

} // namespace halcyrix
