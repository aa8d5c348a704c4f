#pragma once

#include "platform/name_text.h"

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

    // Stores as many whole characters of text as fit in maxUnits units and
    // zeroes the rest of the field. A pair of surrogates is never cut, a
    // surrogate without its pair is no character and left out, and the text
    // ends at a zero unit, so nothing is stored hidden behind one.
    constexpr void setText(std::u16string_view text, std::size_t maxUnits = Units)
    {
        bytes_ = {};
        const std::size_t limit = std::min(maxUnits, Units);
        std::size_t n = 0;
        for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
            const char16_t u = text[i];
            if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
                if (n + 2 > limit)
                    break;
                setUnit(n++, u);
                setUnit(n++, text[++i]);
            } else if (!IsHighSurrogate(u) && !IsLowSurrogate(u)) {
                if (n + 1 > limit)
                    break;
                setUnit(n++, u);
            }
        }
    }

    // Drops the halves of characters that stored text may hold, keeping
    // every other byte; whether there were any.
    bool dropLoneSurrogates()
    {
        const std::u16string stored = text();
        const std::u16string whole = WithoutLoneSurrogates(stored);
        if (whole == stored)
            return false;
        for (std::size_t i = 0; i < stored.size(); ++i)
            setUnit(i, i < whole.size() ? whole[i] : 0);
        return true;
    }

    constexpr std::array<std::uint8_t, 2 * Units>& bytes() { return bytes_; }
    constexpr const std::array<std::uint8_t, 2 * Units>& bytes() const { return bytes_; }

    constexpr bool operator==(const Utf16Field&) const = default;

private:
    std::array<std::uint8_t, 2 * Units> bytes_{};
};

} // namespace halcyrix
