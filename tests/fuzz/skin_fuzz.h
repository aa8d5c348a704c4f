#pragma once

#include <cstdint>
#include <span>

namespace halcyrix::test {

// A skin definition from hostile text, built into a surface over small
// looks and a mask, its controls made every kind, painted, shaped and
// driven by mouse positions from the same bytes.
void FuzzSkinSurface(std::span<const std::uint8_t> bytes);

} // namespace halcyrix::test
