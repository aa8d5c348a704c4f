#pragma once

#include "skin/skin_geometry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halcyrix {

inline constexpr std::size_t kMaxControlNameLength = 259;
// No skin places anything this far out; within it, every sum and difference
// of positions and sizes the engine forms stays far inside an int.
inline constexpr int kMaxSkinCoordinate = 1 << 20;

// One line of a skin's "BUTTONPOS" section: a named rectangle with optional
// ring and arc geometry (-1 where not given).
struct ControlLine {
    std::string Name;
    int X = 0, Y = 0, W = 0, H = 0;
    int Cx = -1, Cy = -1, Outer = -1, Inner = -1;
    int Sx = -1, Sy = -1, Ex = -1, Ey = -1;
};

// Reads "name,x,y,w,h[,cx,cy,outer,inner,sx,sy,ex,ey]" with the rules of
// "%[^,],%d,%d,...": the name is everything up to the first comma; numbers
// take leading blanks and a sign; reading stops at the first field that is
// not a number. nullopt unless the name (1..259 characters) and the four
// geometry numbers were read with w > 0 and h > 0, and every number lies
// within ±kMaxSkinCoordinate.
std::optional<ControlLine> ParseControlLine(std::string_view line);

// What a skin definition file says.
struct SkinDefinition {
    std::string Normal, Over, Down, Disable, Mask;
    SkinPoint StartPoint{-1, -1};
    std::vector<ControlLine> Controls;  // file order: paint and search order
};

// Reads a definition file; a missing file is an empty definition.
SkinDefinition ReadSkinDefinition(const std::filesystem::path& file);
SkinDefinition ParseSkinDefinition(std::string_view text);

} // namespace halcyrix
