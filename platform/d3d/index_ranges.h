#pragma once
// The smallest and largest index of every block of 64 indices of an index buffer, refreshed for the
// blocks a write touched, so that an indexed draw learns which vertices it reads without going
// through all of its indices.

#include "platform/d3d/d3d9.h"

#include <cstdint>
#include <vector>

namespace platform::d3d {

class IndexRanges {
public:
    static constexpr UINT kBlock = 64;

    IndexRanges(UINT indexCount, bool index32);
    // Recomputes the blocks holding indices [first, first + count) from the buffer's bytes.
    void Update(const std::uint8_t* data, UINT first, UINT count);
    // The smallest and largest of indices [first, first + count) (count > 0, in the buffer).
    void Query(const std::uint8_t* data, UINT first, UINT count, std::uint32_t& lo, std::uint32_t& hi) const;

private:
    std::uint32_t At(const std::uint8_t* data, UINT i) const;
    void Scan(const std::uint8_t* data, UINT first, UINT end, std::uint32_t& lo, std::uint32_t& hi) const;

    UINT count_;
    bool index32_;
    std::vector<std::uint32_t> lo_, hi_;
};

} // namespace platform::d3d
