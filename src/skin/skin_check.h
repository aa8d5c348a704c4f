#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <string>

namespace halcyrix {

// What keeps the skin `fileName` of `folder` from being drawn: a missing or
// unreadable folder or definition file, no normal look, or a look or mask
// that does not load. Empty when nothing is missing.
std::string SkinProblem(const QString& folder, const QString& fileName);

// Why the bytes of a picture give no skin image, from what its header says:
// "is 20000 x 20000 pixels, larger than ...", or that it cannot be decoded.
std::string PictureProblem(std::span<const std::uint8_t> bytes);

} // namespace halcyrix
