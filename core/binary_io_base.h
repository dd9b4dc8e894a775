#pragma once
// Base of the binary streams: the operations every binary reader and writer offers, and the
// text of the first error met. Later errors never replace the first one, so a caller can run a
// whole sequence of reads and look at the outcome once at the end.

#include <cstddef>
#include <string>

namespace core::stream {

class BinaryIOBase {
public:
    BinaryIOBase() = default;
    BinaryIOBase(const BinaryIOBase&) = delete;
    BinaryIOBase& operator=(const BinaryIOBase&) = delete;
    virtual ~BinaryIOBase();

    // Writes out anything held back; returns 0 on success. Nothing is held back by default.
    virtual int Flush() { return 0; }
    // Asks for multi-byte values to be byte-swapped. Streams that hand out raw bytes ignore it.
    virtual void SetSwapBytes(bool /*swap*/) {}
    // Each returns the number of bytes skipped, read or written.
    virtual std::size_t Skip(std::size_t count) = 0;
    virtual std::size_t Read(void* destination, std::size_t count) = 0;
    virtual std::size_t Write(const void* source, std::size_t count) = 0;

    bool HasError() const { return has_error_; }
    // The first error's text, or null when there was none.
    const char* GetError() const { return has_error_ ? error_.c_str() : nullptr; }
    // Records an error unless one is already recorded.
    void SetError(const char* text);

private:
    std::string error_;
    bool has_error_ = false;
};

} // namespace core::stream
