/*
 * Implements the checked memory reader: each call clamps its count to the bytes left and advances
 * past what it took.
 */
#include "core/binary_read_memory.h"

#include <algorithm>
#include <cstring>

namespace core::stream {

namespace {
constexpr const char* kEofError = "Read EOF";
} // namespace

// A null data pointer gives a zero size, so any nonzero read or skip records EOF.
BinaryReadMemory::BinaryReadMemory(const void* data, std::size_t size)
    : data_(static_cast<const unsigned char*>(data)), size_(data != nullptr ? size : 0) {}

BinaryReadMemory::~BinaryReadMemory() = default;

std::size_t BinaryReadMemory::Skip(std::size_t count) {
    const std::size_t done = std::min(count, Remaining());
    position_ += done;
    // Skipping 10 with 4 left advances 4, records EOF and returns 4.
    if (done < count) {
        SetError(kEofError);
    }
    return done;
}

std::size_t BinaryReadMemory::Read(void* destination, std::size_t count) {
    // A null destination copies nothing, so any nonzero count ends as a short read.
    const std::size_t done = destination != nullptr ? std::min(count, Remaining()) : 0;
    if (done > 0) {
        std::memcpy(destination, data_ + position_, done);
        position_ += done;
    }
    if (done < count) {
        SetError(kEofError);
    }
    return done;
}

// Writing always fails.
std::size_t BinaryReadMemory::Write(const void* /*source*/, std::size_t /*count*/) {
    SetError(kEofError);
    return 0;
}

} // namespace core::stream
