#pragma once

#include "focus/active_window_source.h"

#include <QProcessEnvironment>

#include <memory>

namespace halcyrix {

// The source this desktop offers, tried in this order: on Wayland
// (WAYLAND_DISPLAY set) KWin's scripting interface, then the wlroots toplevel
// list; then X11 where a display is set (on Wayland, XWayland's windows only);
// otherwise one that never reports. None of them polls.
std::unique_ptr<ActiveWindowSource> MakeActiveWindowSource(const QProcessEnvironment& environment);

} // namespace halcyrix
