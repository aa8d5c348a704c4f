#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace halcyrix {

// A multi-byte integer stored as little-endian bytes. The records on disk and
// on the wire are packed byte images; holding every field as bytes keeps each
// record's alignment at 1 (no padding, no pragma) and makes reading them
// independent of the host's byte order and free of unaligned access.
template <typename T>
class LittleEndian {
    static_assert(std::is_integral_v<T>);

public:
    constexpr LittleEndian() = default;
    constexpr LittleEndian(T value) { set(value); } // NOLINT: implicit on purpose

    constexpr T value() const
    {
        using U = std::make_unsigned_t<T>;
        U result = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            result = static_cast<U>(result | (static_cast<U>(bytes_[i]) << (8 * i)));
        return static_cast<T>(result);
    }

    constexpr void set(T value)
    {
        using U = std::make_unsigned_t<T>;
        const auto bits = static_cast<U>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes_[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }

    constexpr LittleEndian& operator=(T value)
    {
        set(value);
        return *this;
    }

    constexpr bool operator==(const LittleEndian&) const = default;

private:
    std::array<std::uint8_t, sizeof(T)> bytes_{};
};

using LeUint16 = LittleEndian<std::uint16_t>;
using LeInt32 = LittleEndian<std::int32_t>;

static_assert(sizeof(LeUint16) == 2 && alignof(LeUint16) == 1);
static_assert(sizeof(LeInt32) == 4 && alignof(LeInt32) == 1);

} // namespace halcyrix
