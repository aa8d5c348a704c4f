#include "platform/private_folder.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halcyrix {

std::string CheckPrivateFolder(const std::string& folder, bool create)
{
    if (folder.empty() || folder.front() != '/')
        return "the folder \"" + folder + "\" is not an absolute path";
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || !create)
            return "cannot use the folder " + folder + ": " + std::strerror(errno);
        if (::mkdir(folder.c_str(), 0700) != 0 || ::lstat(folder.c_str(), &st) != 0)
            return "cannot create the folder " + folder + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(st.st_mode))
        return "the folder " + folder + " is not a folder";
    if (st.st_uid != ::geteuid())
        return "the folder " + folder + " belongs to another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "the folder " + folder + " can be written by other users; make it 0700";
    return {};
}

bool SocketFileIsOurs(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

bool PeerIsOurs(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
}

} // namespace halcyrix
