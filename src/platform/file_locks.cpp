#include "platform/file_locks.h"

#include "platform/file_io.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace halcyrix {

namespace {

constexpr std::size_t kMaxLocksText = 1024 * 1024;

} // namespace

std::optional<pid_t> LockHolder(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // /proc is not a regular file system: its files report size 0 but read
    // normally, so read a prefix rather than check the size.
    const auto bytes = ReadFileLimited("/proc/locks", kMaxLocksText);
    if (!bytes)
        return std::nullopt;
    std::istringstream lines(std::string(bytes->begin(), bytes->end()));
    std::string line;
    while (std::getline(lines, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; blocked waiters
        // are listed with "->" and hold nothing.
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
        if (major == ::major(st.st_dev) && minor == ::minor(st.st_dev) && inode == st.st_ino && pid > 0)
            return static_cast<pid_t>(pid);
    }
    return std::nullopt;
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
