#pragma once

#include <QColor>
#include <QRect>

#include <cstdint>

namespace halcyrix {

// Rectangles are (left, top, right, bottom): drawing covers right - left
// columns from left, hit tests include both edges.
struct SkinRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool Empty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool ContainsInclusive(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
    constexpr bool operator==(const SkinRect&) const = default;
};

// The smallest rectangle holding both; an empty rectangle adds nothing.
constexpr SkinRect Union(const SkinRect& a, const SkinRect& b)
{
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return {a.Left < b.Left ? a.Left : b.Left, a.Top < b.Top ? a.Top : b.Top, a.Right > b.Right ? a.Right : b.Right,
            a.Bottom > b.Bottom ? a.Bottom : b.Bottom};
}

struct SkinPoint {
    int X = 0;
    int Y = 0;
    constexpr bool operator==(const SkinPoint&) const = default;
};

// Colours are platform colour values 0x00BBGGRR (red in the low byte).
using SkinColour = std::uint32_t;
inline constexpr SkinColour kWhite = 0xFFFFFF;
// The skin's accent: titles and the keyboard's focus ring (red 185, green 153, blue 44).
inline constexpr SkinColour kAccentColour = 0x2C99B9;
inline constexpr SkinColour kNoColour = 0x1FFFFFFF;

constexpr SkinColour InvertColour(SkinColour c) { return ~c & 0xFFFFFF; }
constexpr int RedOf(SkinColour c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(SkinColour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(SkinColour c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr SkinColour SkinColourOf(int red, int green, int blue)
{
    return static_cast<SkinColour>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}
inline QColor QColorOf(SkinColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
inline QRect ToQRect(const SkinRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// Direction of (dx, dy) in degrees, 0 up to 360, growing clockwise on screen
// (y grows downwards); the zero vector points at 0.
double Direction(double dx, double dy);

// Clockwise angle from the ray centre->from to the ray centre->to, 0 up to 360.
double AngleBetween(SkinPoint centre, SkinPoint from, SkinPoint to);

} // namespace halcyrix
