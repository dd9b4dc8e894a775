#pragma once
// A checked binary reader over a block of memory it does not own. Reading or skipping past the
// end takes what is there and records "Read EOF"; writing is not possible and records the same.

#include "core/binary_io_base.h"

#include <cstddef>
#include <type_traits>

namespace core::stream {

class BinaryReadMemory : public BinaryIOBase {
public:
    BinaryReadMemory(const void* data, std::size_t size);
    ~BinaryReadMemory() override;

    std::size_t Skip(std::size_t count) override;
    std::size_t Read(void* destination, std::size_t count) override;
    std::size_t Write(const void* source, std::size_t count) override;

    // Reads a value stored as its bytes in memory order; false (value zeroed) when it was cut short.
    template <class T> bool ReadValue(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        T read{};
        const bool whole = Read(&read, sizeof(T)) == sizeof(T);
        value = whole ? read : T{};
        return whole;
    }

    std::size_t Position() const { return position_; }
    std::size_t Size() const { return size_; }
    std::size_t Remaining() const { return size_ - position_; }
    const unsigned char* Data() const { return data_; }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

} // namespace core::stream
