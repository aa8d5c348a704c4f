#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace halcyrix::test {

// Valid inputs for the readers that take structured bytes, each behind its
// selector byte, so that fuzzing starts from inputs that reach deep: a name
// for the corpus file and the bytes.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FuzzSeeds();

} // namespace halcyrix::test
