#pragma once

#include <cstddef>
#include <cstdint>

namespace halcyrix::test {

// Feeds arbitrary bytes to everything that reads outside input. The first
// byte picks the reader (its low seven bits modulo 18); bit 7 of it repairs
// the checksum of a binary image so that random content reaches the readers.
//   0 profile image   1 macro library   2 INI reader   3 report descriptor
//   4 skin definition   5 bitmap   6 JPEG   7 virtual-device frames
//   8 input reports   9 firmware output reports   10 INI writer
//   11 skin surface   12 mousectl's numeric arguments   13 a request to the running copy, its answers
//   14 a tray icon file   15 why a skin picture does not load
//   16 a KWin script's call   17 a wlroots compositor's toplevel events
void FuzzLoaders(const std::uint8_t* data, std::size_t size);

} // namespace halcyrix::test
