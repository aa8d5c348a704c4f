#pragma once

#include "platform/unique_fd.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace halcyrix {

// The address of the local (Unix) socket at `path`; nullopt when the path is
// too long for one.
inline std::optional<sockaddr_un> LocalAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// How a new socket meets its address: ::bind or ::connect.
using SocketAttach = int (*)(int, const sockaddr*, socklen_t);

// A new local stream socket, close-on-exec and non-blocking, put in
// `socket` once `attach` has bound or connected it to `path`: 0, or the
// errno of the step that failed (ENAMETOOLONG for a path too long).
inline int OpenLocalSocket(const std::string& path, SocketAttach attach, UniqueFd& socket)
{
    const auto address = LocalAddress(path);
    if (!address)
        return ENAMETOOLONG;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        return errno;
    if (attach(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return errno;
    socket = std::move(fd);
    return 0;
}

} // namespace halcyrix
