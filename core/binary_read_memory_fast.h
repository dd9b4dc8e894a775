#pragma once
// An unchecked binary reader over a memory range, for data whose size the caller has already
// checked (for example with BinaryReadMemory). Debug builds assert on reads past the end.

#include <cassert>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace core::stream {

class BinaryReadMemoryFast {
public:
    BinaryReadMemoryFast(const void* begin, const void* end)
        : cursor_(static_cast<const unsigned char*>(begin)), end_(static_cast<const unsigned char*>(end)) {}
    BinaryReadMemoryFast(const BinaryReadMemoryFast&) = delete;
    BinaryReadMemoryFast& operator=(const BinaryReadMemoryFast&) = delete;
    virtual ~BinaryReadMemoryFast();

    void Read(void* destination, std::size_t count) {
        assert(count <= Remaining());
        if (count != 0) {
            std::memcpy(destination, cursor_, count);
            cursor_ += count;
        }
    }

    void Skip(std::size_t count) {
        assert(count <= Remaining());
        cursor_ += count;
    }

    // A value stored as its bytes in memory order.
    template <class T> T Read() {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        Read(&value, sizeof(T));
        return value;
    }

    const unsigned char* Cursor() const { return cursor_; }
    std::size_t Remaining() const { return static_cast<std::size_t>(end_ - cursor_); }

private:
    const unsigned char* cursor_;
    const unsigned char* end_;
};

} // namespace core::stream
