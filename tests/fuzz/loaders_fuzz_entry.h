#pragma once

#include <cstddef>
#include <cstdint>

namespace halcyrix::test {

// Feeds arbitrary bytes to the file loaders (profile, macro library, INI),
// the HID report descriptor parser, the skin definition reader and the
// image decoders, and to everything that reads what they accept. The first
// byte picks the loader (its low seven bits modulo 7); bit 7 of it repairs the
// checksum of a binary image so that random content reaches the readers.
void FuzzLoaders(const std::uint8_t* data, std::size_t size);

} // namespace halcyrix::test
