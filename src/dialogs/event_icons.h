#pragma once

#include <QIcon>

namespace halcyrix {

// The pictures of the event list's rows.
enum class EventIcon { KeyPress, KeyRelease, MousePress, MouseRelease };

// A small arrow: down for a press, up for a release; keys white, mouse
// buttons in the accent colour with a dot for the button.
QIcon EventIconOf(EventIcon icon);

} // namespace halcyrix
