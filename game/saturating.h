#pragma once
// The counts a player collects (coins, lives, score) may come from the saved profile and the data
// files anywhere in their range: they are added to here, held within int32 instead of
// overflowing. Floats made from such numbers become integers through core::TruncateToInt.

#include "core/int_range.h"

#include <cstdint>

inline std::int32_t SaturatingAdd(std::int32_t count, std::int64_t change) {
    return core::ClampToInt(static_cast<std::int64_t>(count) + change);
}
