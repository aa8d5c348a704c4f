#pragma once

#include "macros/key_legends.h"

namespace halcyrix {

// The key legends of the keyboard layout the desktop has in force: the
// keyboard mapping of the X server the program can reach (the session's
// own on X11, XWayland's copy of the compositor's on Wayland), first
// group, no modifier. The US names where no X server answers and on
// platforms without a desktop (offscreen).
KeyLegends DesktopKeyLegends();

} // namespace halcyrix
