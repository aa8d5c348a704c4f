#pragma once

#include <algorithm>

namespace halcyrix {

// How far `value` lies from `min` to `max`, in percent 0..100. A span that is
// not positive counts as 1. The figure a gauge writes rounds down, so that
// "100%" means full; the filled share rounds up, so that anything above the
// empty mark shows a sliver. The two may differ by one.
constexpr int PercentOfRange(long long value, long long min, long long max)
{
    const long long span = max - min > 0 ? max - min : 1;
    const long long v = std::clamp(value, min, std::max(min, max));
    return static_cast<int>(std::clamp<long long>((v - min) * 100 / span, 0, 100));
}

constexpr int FilledPercentOfRange(long long value, long long min, long long max)
{
    const long long span = max - min > 0 ? max - min : 1;
    return static_cast<int>(std::clamp<long long>(((value - min) * 100 + span - 1) / span, 0, 100));
}

static_assert(PercentOfRange(1, 0, 3) == 33 && FilledPercentOfRange(1, 0, 3) == 34);

} // namespace halcyrix
