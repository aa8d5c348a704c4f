#pragma once

#include <optional>
#include <string>
#include <vector>

namespace halcyrix::test {

struct ProgramResult {
    int exitCode = -1;  // -1: it crashed, could not start or did not end in time
    std::string out;
    std::string err;
};

struct RunOptions {
    // The program's whole environment as NAME=value; none: this process's.
    std::optional<std::vector<std::string>> environment;
    // No file it writes grows past this many bytes: a write beyond fails with
    // EFBIG, as one on a full disk fails with ENOSPC. 0: no limit.
    unsigned long fileSizeLimit = 0;
    // Then it is killed.
    int timeoutMs = 60000;
};

// Runs a program (found on PATH unless the name has a slash; no shell
// involved) to its end and collects its output; its input is /dev/null.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options = {});

} // namespace halcyrix::test
