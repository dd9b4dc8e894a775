/*
 * Keeps the smallest and largest index of each 64-index block, so Query reads whole blocks from
 * the table and scans only the partial blocks at the ends of its range. The table is refreshed
 * only by Update and starts at 0 and 0 for every block, so Update must see the buffer's bytes
 * after each write before Query can rely on it.
 */
#include "platform/d3d/index_ranges.h"

#include <algorithm>
#include <cstring>

namespace platform::d3d {

// The block count rounds up: 130 indices make 3 blocks, the last holding 2.
IndexRanges::IndexRanges(UINT indexCount, bool index32)
    : count_(indexCount), index32_(index32), lo_((indexCount + kBlock - 1) / kBlock, 0), hi_(lo_.size(), 0) {}

std::uint32_t IndexRanges::At(const std::uint8_t* data, UINT i) const {
    if (index32_) {
        std::uint32_t v;
        std::memcpy(&v, data + 4 * static_cast<std::size_t>(i), 4);
        return v;
    }
    std::uint16_t v;
    std::memcpy(&v, data + 2 * static_cast<std::size_t>(i), 2);
    return v;
}

void IndexRanges::Scan(const std::uint8_t* data, UINT first, UINT end, std::uint32_t& lo,
                       std::uint32_t& hi) const {
    for (UINT i = first; i < end; ++i) {
        const std::uint32_t v = At(data, i);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

void IndexRanges::Update(const std::uint8_t* data, UINT first, UINT count) {
    if (count == 0 || first >= count_) {
        return;
    }
    const UINT end = std::min(count_, first + count);
    // Every touched block is rescanned whole, clamped to the buffer: first 70 with count 10
    // rescans block 1, indices 64 to 127.
    for (UINT block = first / kBlock; block * kBlock < end; ++block) {
        std::uint32_t lo = 0xFFFFFFFFu, hi = 0;
        Scan(data, block * kBlock, std::min(count_, (block + 1) * kBlock), lo, hi);
        lo_[block] = lo;
        hi_[block] = hi;
    }
}

void IndexRanges::Query(const std::uint8_t* data, UINT first, UINT count, std::uint32_t& lo,
                        std::uint32_t& hi) const {
    lo = 0xFFFFFFFFu;
    hi = 0;
    const UINT end = first + count;
    // Whole blocks come from the table; the ends that cut into a block are read.
    const UINT firstWhole = (first + kBlock - 1) / kBlock;
    const UINT endWhole = end / kBlock;
    // For first 10 and count 200, indices 10 to 63 are scanned, blocks 1 and 2 come from the
    // table, and 192 to 209 are scanned. A range inside one block, such as 10 to 59, is scanned
    // directly.
    if (firstWhole >= endWhole) {
        Scan(data, first, end, lo, hi);
        return;
    }
    Scan(data, first, firstWhole * kBlock, lo, hi);
    for (UINT block = firstWhole; block < endWhole; ++block) {
        lo = std::min(lo, lo_[block]);
        hi = std::max(hi, hi_[block]);
    }
    Scan(data, endWhole * kBlock, end, lo, hi);
}

} // namespace platform::d3d
