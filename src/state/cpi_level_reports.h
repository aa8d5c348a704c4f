#pragma once

#include <cstdint>

namespace halcyrix {

struct AppState;

// A CPI level the mouse reported ("v"). Unless profiles are being rewritten,
// a new level 0..5 is remembered in currentDpi.ini and becomes the current
// level of the applied profile (in memory only). True when that profile is
// the one shown, so its CPI controls need refreshing.
bool TakeReportedCpiLevel(AppState& state, std::uint8_t level);

} // namespace halcyrix
