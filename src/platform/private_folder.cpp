/*
 * Checks the folders and sockets used for local connections. CheckPrivateFolder first vets the
 * parent through CheckParent, then checks the folder itself with lstat, so a symbolic link is
 * refused rather than followed; on request it creates a missing folder as 0700. SocketFileIsOurs
 * and PeerIsOurs compare a socket file's owner and a connected peer's credentials with the
 * effective user id.
 */
#include "platform/private_folder.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halcyrix {

namespace {

// The folder that holds `folder` must not let another user rename or
// replace it: it is this user's or the superuser's, and either nobody else
// may write it or it is sticky (as /tmp is, where only an entry's owner may
// remove or rename it).
std::string CheckParent(const std::string& folder)
{
    // Trailing slashes are skipped before the last slash is found: "/tmp/x/" gives the parent
    // "/tmp", and "/x" or "/" give "/".
    const auto end = folder.find_last_not_of('/');
    const auto slash = end == std::string::npos ? 0 : folder.find_last_of('/', end);
    const std::string parent = slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
    struct stat st {};
    if (::stat(parent.c_str(), &st) != 0)
        return "cannot use the folder " + parent + ": " + std::strerror(errno);
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return "the folder " + parent + ", which holds " + folder + ", belongs to another user (uid "
            + std::to_string(st.st_uid) + ")";
    // Write access for group or others is allowed only with the sticky bit, which stops them from
    // renaming entries they do not own.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
        return "the folder " + parent + ", which holds " + folder + ", can be written by other users; make it 0700";
    return {};
}

} // namespace

std::string CheckPrivateFolder(const std::string& folder, bool create)
{
    if (folder.empty() || folder.front() != '/')
        return "the folder \"" + folder + "\" is not an absolute path";
    if (std::string problem = CheckParent(folder); !problem.empty())
        return problem;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || !create)
            return "cannot use the folder " + folder + ": " + std::strerror(errno);
        // The new folder is examined again, so it must pass the same checks as one that already
        // existed.
        if (::mkdir(folder.c_str(), 0700) != 0 || ::lstat(folder.c_str(), &st) != 0)
            return "cannot create the folder " + folder + ": " + std::strerror(errno);
    }
    if (S_ISLNK(st.st_mode))
        return "the folder " + folder + " is a symbolic link, not a folder; remove it";
    if (!S_ISDIR(st.st_mode))
        return "the folder " + folder + " is not a folder but a file; remove it";
    if (st.st_uid != ::geteuid())
        return "the folder " + folder + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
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
    // SO_PEERCRED gives the peer's credentials as of connect; a failed query counts as not ours.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
}

} // namespace halcyrix
