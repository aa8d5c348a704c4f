#pragma once

#include <functional>

namespace halcyrix::test {

// Processes events until `condition` holds or `ms` have passed; whether it holds.
bool PumpUntil(const std::function<bool()>& condition, int ms = 3000);

} // namespace halcyrix::test
