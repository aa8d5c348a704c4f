#pragma once

#include <functional>

class QMenu;

namespace halcyrix {

class TSkin;
struct TSkinButton;

// Opens a popup menu just below a skinned control, aligned with its left
// edge, in the control's own colours. Every item, those of its submenus too,
// is exactly as wide as the control less 19 pixels and 19 pixels high; a
// text too long for that ends in an ellipsis and shows whole as the item's
// tooltip. Returns at once: the choice arrives as the item's signal. When the
// menu has closed the surface forgets hover and press, then `closed` runs
// (at once when there is nowhere to open the menu).
void PopupAtControl(QMenu& menu, TSkin& surface, const TSkinButton& control, std::function<void()> closed = {});

} // namespace halcyrix
