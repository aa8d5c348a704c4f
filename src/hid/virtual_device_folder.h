#pragma once

#include <string>

namespace halcyrix {

// The folder virtual devices live in must be the user's own: a socket there
// is trusted to be a receiver, so nobody else may place one. It is used only
// when it is an absolute path to a folder owned by this user that neither
// group nor others can write; with `create`, a missing one is made 0700.
// Returns what is wrong with it, naming it, or an empty text.
std::string CheckVirtualDeviceFolder(const std::string& folder, bool create);

// Whether the socket file at `path` belongs to this user.
bool SocketFileIsOurs(const std::string& path);

// Whether the process at the other end of the connected socket `fd` runs as
// this user.
bool PeerIsOurs(int fd);

} // namespace halcyrix
