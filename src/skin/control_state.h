#pragma once

#include "skin/skin_button.h"

namespace halcyrix {

enum class Look { Normal, Over, Down, Disable };

// Pointer input for one update of a control. Foreground: the pointer is
// over the surface's window and its events reach it, whether or not that
// window is the active one; false when the mouse has left.
struct PointerState {
    int X = 0;
    int Y = 0;
    bool LeftDown = false;
    bool Foreground = false;

    bool Held() const { return LeftDown && Foreground; }
};

// The press/hover state machine of one zone; true when its look changed.
bool UpdateZone(TSkinButton& c, HotZone& zone, const PointerState& p);

// All zones of a control, in their order; sets and returns Changed.
bool UpdateControl(TSkinButton& c, const PointerState& p);

// The look a zone of the control is drawn in (first match wins: checked,
// disabled, not hovered, pressed, hovered).
Look LookOf(const TSkinButton& c, const HotZone& zone);

} // namespace halcyrix
