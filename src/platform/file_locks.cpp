#include "platform/file_locks.h"

#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace halcyrix {

namespace {

constexpr std::size_t kMaxLocksText = 1024 * 1024;

struct LockEntry {
    long Pid = 0;
};

// The locks /proc/locks lists on the file at `path` (blocked waiters, which
// hold nothing, left out); nullopt when either cannot be read.
std::optional<std::vector<LockEntry>> LocksOn(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // /proc is not a regular file system: its files report size 0 but read
    // normally, so read a prefix rather than check the size.
    const auto bytes = ReadFileLimited("/proc/locks", kMaxLocksText);
    if (!bytes)
        return std::nullopt;
    std::vector<LockEntry> entries;
    std::istringstream lines(std::string(bytes->begin(), bytes->end()));
    std::string line;
    while (std::getline(lines, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; blocked waiters
        // are listed with "->".
        if (line.find("->") != std::string::npos)
            continue;
        long pid = 0;
        unsigned major = 0, minor = 0;
        std::uintmax_t inode = 0;
        char kind[16], mode[16], access[16];
        if (std::sscanf(line.c_str(), "%*d: %15s %15s %15s %ld %x:%x:%ju", kind, mode, access, &pid, &major, &minor,
                        &inode)
            != 7)
            continue;
        if (major == ::major(st.st_dev) && minor == ::minor(st.st_dev) && inode == st.st_ino)
            entries.push_back({pid});
    }
    return entries;
}

} // namespace

std::optional<pid_t> LockHolder(const std::string& path)
{
    const auto locks = LocksOn(path);
    if (!locks)
        return std::nullopt;
    for (const LockEntry& lock : *locks) {
        if (lock.Pid > 0)
            return static_cast<pid_t>(lock.Pid);
    }
    return std::nullopt;
}

LockState LockStateOf(const std::string& path)
{
    const auto locks = LocksOn(path);
    if (!locks)
        return LockState::Unknown;
    return locks->empty() ? LockState::Free : LockState::Held;
}

LockAttempt TryLockFile(const std::string& path)
{
    LockAttempt attempt;
    const auto fail = [&](const std::string& why) {
        attempt.Problem = path + " " + why;
        return std::move(attempt);
    };
    // O_NOFOLLOW: a symbolic link is refused, not followed elsewhere;
    // O_NONBLOCK: a FIFO in its place does not wait for a writer.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd) {
        if (errno == EISDIR)
            return fail("is a folder, not a lock file; remove it");
        if (errno == ELOOP)
            return fail("is a symbolic link, not a lock file; remove it");
        return fail(std::string("cannot be opened: ") + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return fail(std::string("cannot be examined: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail("is not a regular file; remove it");
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            attempt.State = LockAttempt::Result::HeldByAnother;
            return attempt;
        }
        return fail(std::string("cannot be locked: ") + std::strerror(errno));
    }
    // The id is for people to read: the lock holds without it, where it
    // cannot be written (a full file system).
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const bool recorded = ::ftruncate(fd.get(), 0) == 0
        && ::pwrite(fd.get(), pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    attempt.State = LockAttempt::Result::Taken;
    attempt.Fd = std::move(fd);
    return attempt;
}

std::string DescribeProcess(pid_t pid)
{
    const std::string described = "process " + std::to_string(pid);
    auto name = ReadFileLimited("/proc/" + std::to_string(pid) + "/comm", 64);
    if (!name || name->empty())
        return described;
    while (!name->empty() && (name->back() == '\n' || name->back() == '\0'))
        name->pop_back();
    return described + " (" + std::string(name->begin(), name->end()) + ")";
}

} // namespace halcyrix
