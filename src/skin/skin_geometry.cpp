/*
 * Turns screen vectors into degrees, clockwise from the rightward direction; for example (0, 1),
 * straight down, gives 90.
 */
#include "skin/skin_geometry.h"

#include <cmath>
#include <numbers>

namespace halcyrix {

double Direction(double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return 0;
    double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (degrees < 0)
        degrees += 360;
    return degrees;
}

double AngleBetween(SkinPoint centre, SkinPoint from, SkinPoint to)
{
    // A negative difference wraps: a direction of 10 measured from 350 gives 20.
    double angle = Direction(to.X - centre.X, to.Y - centre.Y) - Direction(from.X - centre.X, from.Y - centre.Y);
    if (angle < 0)
        angle += 360;
    return angle;
}

} // namespace halcyrix
