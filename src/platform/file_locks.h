#pragma once

#include "platform/unique_fd.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace halcyrix {

// The process that holds a lock (flock or POSIX) on the file at `path`, from
// /proc/locks; nullopt when none is listed or the file is gone.
std::optional<pid_t> LockHolder(const std::string& path);

// Whether anyone holds a lock on the file at `path`, from /proc/locks, which
// is read without opening the file. A holder this process cannot see (another
// PID namespace) still counts; Unknown when /proc/locks or the file cannot
// be read.
enum class LockState { Free, Held, Unknown };
LockState LockStateOf(const std::string& path);

// Trying to hold the lock of a lock file.
struct LockAttempt {
    enum class Result { Taken, HeldByAnother, Failed };
    Result State = Result::Failed;
    UniqueFd Fd;          // Taken: the lock lasts as long as this descriptor
    std::string Problem;  // Failed: why, naming the file
};

// Takes an exclusive advisory lock (flock) on the regular file at `path`,
// creating it 0600, and writes this process's id into it for people to
// read. The kernel drops the lock when its holder ends, however it ends, so
// the file's content never decides who holds it: a file left behind, empty
// or garbled, is free again. A folder, symbolic link or anything else that
// is no regular file at `path` fails.
LockAttempt TryLockFile(const std::string& path);

// "process 1234 (halcyrix-mouse)", or "process 1234" when its name cannot be read.
std::string DescribeProcess(pid_t pid);

} // namespace halcyrix
