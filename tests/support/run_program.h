#pragma once

#include <string>
#include <vector>

namespace halcyrix::test {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program to completion with the given arguments (no shell involved)
// and collects its output.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args);

// The same for a program that can write no file past `bytes`: a write that
// would go beyond fails with EFBIG, as one on a full disk fails with ENOSPC.
// Its output comes through pipes, which the limit does not touch.
ProgramResult RunProgramWithFileSizeLimit(const std::string& program, const std::vector<std::string>& args,
                                          unsigned long bytes);

} // namespace halcyrix::test
