#pragma once
// Arithmetic on numbers that come from the saved profile and the data files, which may be anywhere
// in their range: the counts a player collects (coins, lives, score) are added to here, and floats
// made from such numbers become integers here, held within int32 instead of overflowing.

#include <algorithm>
#include <cstdint>
#include <limits>

inline std::int32_t SaturatingAdd(std::int32_t count, std::int64_t change) {
    const std::int64_t sum = static_cast<std::int64_t>(count) + change;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A float truncated toward zero to int32 as a cast does; but where a cast is undefined, a value
// beyond the int32 range (a position or a count far out, from data numbers without bound) is held
// at that end, and NaN gives 0.
inline std::int32_t TruncateToInt32(float value) {
    if (value != value) {
        return 0;
    }
    if (value >= 2147483648.0f) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < -2147483648.0f) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}
