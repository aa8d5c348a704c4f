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

} // namespace halcyrix::test
