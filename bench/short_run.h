#pragma once

#include <cstdlib>
#include <string_view>

namespace halcyrix::bench {

// HALCYRIX_BENCH_SHORT=1: one quick round, as the tests run each benchmark to
// keep it working; the figures it prints then mean nothing.
inline bool ShortRun()
{
    const char* value = std::getenv("HALCYRIX_BENCH_SHORT");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

// The rounds to run: `quick` in a short run, else the command line's count
// (at least one) or `fallback`.
inline int Rounds(int argc, char** argv, int fallback, int quick = 1)
{
    if (ShortRun())
        return quick;
    if (argc < 2)
        return fallback;
    const int asked = std::atoi(argv[1]);
    return asked > 0 ? asked : fallback;
}

} // namespace halcyrix::bench
