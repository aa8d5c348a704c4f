#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace halcyrix {

// The process that holds a lock (flock or POSIX) on the file at `path`, from
// /proc/locks; nullopt when none is listed or the file is gone.
std::optional<pid_t> LockHolder(const std::string& path);

// "process 1234 (halcyrix-mouse)", or "process 1234" when its name cannot be read.
std::string DescribeProcess(pid_t pid);

} // namespace halcyrix
