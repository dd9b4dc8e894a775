#pragma once
// Integers held in the int32 range: sums and scalings of numbers that come from files (menu.xml,
// the saved profile, the data files) may be anywhere in their range, and are held at the nearer
// end instead of overflowing or making a conversion undefined.

#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// The decimal number at the start of `text` as atoi finds it (leading white space, a sign, then
// digits up to the first other character; 0 when there are none), but read whole: a number
// beyond the int range is held at its nearer end instead of wrapping. `beyond`, when given, tells
// whether it was.
inline std::int32_t ReadIntText(const char* text, bool* beyond = nullptr) {
    // strtoll saturates at the ends of its own range, which lie beyond the int range.
    const long long whole = text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
    const std::int32_t held = ClampToInt(whole);
    if (beyond != nullptr) {
        *beyond = held != whole;
    }
    return held;
}

} // namespace core
