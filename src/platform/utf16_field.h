#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace halcyrix {

// A fixed-size UTF-16LE text field of a packed record, NUL-terminated unless
// it is full. Reading never runs past the field, whatever the bytes hold.
template <std::size_t Units>
class Utf16Field {
public:
    static constexpr std::size_t kUnits = Units;

    constexpr char16_t unit(std::size_t i) const
    {
        return static_cast<char16_t>(bytes_[2 * i] | (bytes_[2 * i + 1] << 8));
    }

    constexpr void setUnit(std::size_t i, char16_t u)
    {
        bytes_[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
        bytes_[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }

    // The text up to the first zero unit (or the whole field when none).
    std::u16string text() const
    {
        std::u16string result;
        for (std::size_t i = 0; i < Units && unit(i) != 0; ++i)
            result.push_back(unit(i));
        return result;
    }

    // Stores at most maxUnits units of text and zeroes the rest of the field.
    constexpr void setText(std::u16string_view text, std::size_t maxUnits = Units)
    {
        bytes_ = {};
        const std::size_t n = std::min({text.size(), maxUnits, Units});
        for (std::size_t i = 0; i < n; ++i)
            setUnit(i, text[i]);
    }

    constexpr std::array<std::uint8_t, 2 * Units>& bytes() { return bytes_; }
    constexpr const std::array<std::uint8_t, 2 * Units>& bytes() const { return bytes_; }

    constexpr bool operator==(const Utf16Field&) const = default;

private:
    std::array<std::uint8_t, 2 * Units> bytes_{};
};

} // namespace halcyrix
