#pragma once

class QMenu;

namespace halcyrix {

class TSkin;
struct TSkinButton;

// Opens a popup menu just below a skinned control, aligned with its left
// edge, its items as wide as the control less 19 pixels and 19 pixels high,
// in the control's own colours. Returns at once; the choice arrives as the
// item's signal.
void PopupAtControl(QMenu& menu, TSkin& surface, const TSkinButton& control);

} // namespace halcyrix
