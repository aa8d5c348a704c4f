#pragma once

#include <initializer_list>

namespace halcyrix {

// Makes the listed signals (SIGINT, SIGTERM, ...) end the running Qt event
// loop normally, so destructors run and sockets and files are cleaned up.
// The handler only writes to a pipe; the quit happens on the event loop.
void QuitOnSignals(std::initializer_list<int> signalNumbers);

} // namespace halcyrix
