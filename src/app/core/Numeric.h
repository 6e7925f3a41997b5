// Numeric.h: conversions from floating point to integers that are defined for every input:
// truncation toward zero, values beyond the target's range held at its ends, NaN as 0.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace tw {

template <std::integral Int>
Int truncate_to(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<Int>::max());
    if (value <= lowest) {
        return std::numeric_limits<Int>::min();
    }
    if (value >= highest) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);
}

inline int truncate_to_int(double value) { return truncate_to<int>(value); }

}  // namespace tw
