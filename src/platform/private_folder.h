#pragma once

#include <string>

namespace halcyrix {

// A folder whose sockets are trusted (virtual devices, the running copy of
// the program) must be the user's own, so that nobody else can place one
// there. It is used only when it is an absolute path to a folder owned by
// this user that neither group nor others can write, inside a folder that
// no other user may rename it out of (this user's or the superuser's, not
// writable by others unless sticky like /tmp); with `create`, a missing one
// is made 0700. Returns what is wrong with it, naming it, or an empty text.
std::string CheckPrivateFolder(const std::string& folder, bool create);

// Whether the socket file at `path` belongs to this user.
bool SocketFileIsOurs(const std::string& path);

// Whether the process at the other end of the connected socket `fd` runs as
// this user.
bool PeerIsOurs(int fd);

} // namespace halcyrix
