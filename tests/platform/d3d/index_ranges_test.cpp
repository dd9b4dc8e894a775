// The per-block index ranges behind indexed draws: every query agrees with reading all the indices,
// after writes of any part of the buffer, for both index sizes.
#include "platform/d3d/index_ranges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using platform::d3d::IndexRanges;

template <typename Index> std::vector<std::uint8_t> Bytes(const std::vector<Index>& indices) {
    std::vector<std::uint8_t> bytes(indices.size() * sizeof(Index));
    std::memcpy(bytes.data(), indices.data(), bytes.size());
    return bytes;
}

template <typename Index> void CheckEveryQuery(const std::vector<Index>& indices, const IndexRanges& ranges) {
    const std::vector<std::uint8_t> bytes = Bytes(indices);
    const UINT n = static_cast<UINT>(indices.size());
    for (UINT first = 0; first < n; first += 7) {
        for (UINT count = 1; first + count <= n; count += 13) {
            std::uint32_t lo = 0, hi = 0;
            ranges.Query(bytes.data(), first, count, lo, hi);
            const auto [min, max] =
                std::minmax_element(indices.begin() + first, indices.begin() + first + count);
            ASSERT_EQ(lo, *min) << first << "+" << count;
            ASSERT_EQ(hi, *max) << first << "+" << count;
        }
    }
}

template <typename Index> void WriteAndQuery(Index top) {
    std::vector<Index> indices(300);
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<Index>((seed >> 8) % top);
    };
    for (Index& i : indices) {
        i = next();
    }
    IndexRanges ranges(static_cast<UINT>(indices.size()), sizeof(Index) == 4);
    ranges.Update(Bytes(indices).data(), 0, static_cast<UINT>(indices.size()));
    CheckEveryQuery(indices, ranges);
    // Writes of a few indices inside a block, across blocks, and at the very end.
    struct Write {
        UINT first, count;
    };
    for (const Write& w : {Write{5, 3}, Write{60, 10}, Write{128, 64}, Write{290, 10}}) {
        for (UINT i = w.first; i < w.first + w.count; ++i) {
            indices[i] = next();
        }
        indices[w.first] = static_cast<Index>(top - 1 - w.first % 3); // a new largest value
        ranges.Update(Bytes(indices).data(), w.first, w.count);
        CheckEveryQuery(indices, ranges);
    }
}

TEST(IndexRanges, QueriesAgreeWithReadingEveryIndex) {
    WriteAndQuery<std::uint16_t>(0xFFFF);
    WriteAndQuery<std::uint32_t>(0x00FFFFFF);
}

} // namespace
