#pragma once

#include "skin/skin_definition.h"
#include "skin/skin_geometry.h"

namespace halcyrix {

// A hit area of a control (a rectangle, optionally a ring or an arc of one)
// with its own mouse state.
struct HotZone {
    SkinRect Bounds;
    bool Round = false;
    bool Arc = false;
    int OuterRadius = -1;
    int InnerRadius = -1;
    SkinPoint Centre{-1, -1};
    SkinPoint ArcStart{-1, -1};
    SkinPoint ArcEnd{-1, -1};
    double Sweep = 360;      // arc length clockwise from the start ray
    double StartAngle = 0;   // direction of the start ray
    int MidRadius = 0;
    bool Pressed = false;  // pressed inside and still inside
    bool Hover = false;    // pointer inside
    bool Held = false;     // owns the mouse from press to release
    bool Clicked = false;  // press and release inside, waiting to fire
};

// The main zone of a control line: its rectangle, and its ring and arc when
// the numbers describe one.
HotZone MakeMainZone(const ControlLine& line);

// Whether (x, y) hits the zone: inside the rectangle (edges included), then
// within the ring (distance truncated), then within the arc's sweep. A point
// in `thumb` (a slider's thumb rectangle) also hits an arc.
bool HitZone(const HotZone& zone, int x, int y, const SkinRect* thumb = nullptr);

} // namespace halcyrix
