#pragma once

namespace halcyrix {

// Keeps the inner widgets of list and tree views (the viewport, the scroll
// bars and their holders) out of what assistive technology is told about.
// A view lists only its items as its accessible children, yet its inner
// widgets announce their own changes as they are disabled, shown or
// scrolled: a screen reader then asks the view where in it they lie, which
// the view cannot answer. Installed once; later calls do nothing.
void KeepItemViewPartsUnannounced();

} // namespace halcyrix
