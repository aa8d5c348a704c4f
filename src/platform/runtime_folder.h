#pragma once

#include <QString>

namespace halcyrix {

// The program's folder for its lock and sockets: $XDG_RUNTIME_DIR/halcyrix-mouse,
// or without a runtime folder halcyrix-mouse-<uid> in the temporary folder.
QString DefaultRuntimeFolder();

} // namespace halcyrix
