#pragma once

#include "focus/active_window_source.h"

#include <QProcessEnvironment>

#include <memory>

namespace halcyrix {

// The source this desktop offers: X11 (which covers XWayland's windows)
// where a display is set; otherwise one that never reports.
std::unique_ptr<ActiveWindowSource> MakeActiveWindowSource(const QProcessEnvironment& environment);

} // namespace halcyrix
