#pragma once

#include <string_view>

namespace halcyrix {

class InterfaceLanguage;
class PageFrame;
class TSkin;
struct TSkinButton;

// The controls the frame shares with the pages that show them: the five
// profile buttons with their name fields, OK, Cancel and Apply, and the
// profile actions Load, Save, Reset and Reset All.

// The profile buttons become toggle group `group`, which then moves on.
void SetupCommonControls(TSkin& surface, int& group);
void ApplyCommonCaptions(TSkin& surface, const InterfaceLanguage& language);
// True when the click was one of these controls' and nothing else is to
// take it; Apply writes the profile and still goes on to the surface's own.
bool HandleCommonControl(PageFrame& pages, const TSkinButton& control);

// The button of profile 0..4 ("Profile1".."Profile5").
std::string_view ProfileControlName(int profile);

} // namespace halcyrix
