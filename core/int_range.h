#pragma once
// Integers held in the int32 range: sums and scalings of numbers that come from files (menu.xml,
// the saved profile, the data files) may be anywhere in their range, and are held at the nearer
// end instead of overflowing or making a conversion undefined.

#include <cmath>
#include <cstdint>
#include <limits>

namespace core {

// The value held in the int range.
inline std::int32_t ClampToInt(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// Truncation toward zero into the int range (NaN gives 0), so that no value from a data file can
// make a float-to-int conversion undefined.
inline std::int32_t TruncateToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

} // namespace core
