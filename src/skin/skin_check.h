#pragma once

#include <QString>

#include <string>

namespace halcyrix {

// What keeps the skin `fileName` of `folder` from being drawn: a missing or
// unreadable folder or definition file, no normal look, or a look or mask
// that does not load. Empty when nothing is missing.
std::string SkinProblem(const QString& folder, const QString& fileName);

} // namespace halcyrix
