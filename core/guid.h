#pragma once
// 128-bit asset identifier: four unsigned 32-bit words, word 0 first in every file.

#include <cstdint>

namespace core {

struct Guid {
    std::uint32_t w[4] = {0, 0, 0, 0};

    bool IsNull() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
    friend bool operator==(const Guid& a, const Guid& b) {
        return a.w[0] == b.w[0] && a.w[1] == b.w[1] && a.w[2] == b.w[2] && a.w[3] == b.w[3];
    }
};
static_assert(sizeof(Guid) == 16);

// The shared null identifier for functions that return a reference.
extern const Guid kNullGuid;

// Strict weak order: word 3 is the most significant, word 0 only breaks ties.
bool GuidLess(const Guid& a, const Guid& b);

struct GuidLessFn {
    bool operator()(const Guid& a, const Guid& b) const { return GuidLess(a, b); }
};

} // namespace core
