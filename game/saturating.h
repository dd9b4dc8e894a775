#pragma once
// The counts a player collects (coins, lives, score) start from numbers of the saved profile and of
// the data files, which may be anywhere in the int32 range: they are added to here, held within
// that range instead of overflowing.

#include <algorithm>
#include <cstdint>
#include <limits>

inline std::int32_t SaturatingAdd(std::int32_t count, std::int64_t change) {
    const std::int64_t sum = static_cast<std::int64_t>(count) + change;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
