/*
 * Each function ignores its tag words and calls the C allocator, so blocks are returned with
 * free().
 */
#include "core/alloc_tagged.h"

#include <cstdlib>
#include <cstring>

namespace core {

void* AllocTagged(std::size_t size, std::uint32_t, std::uint32_t, std::uint32_t) {
    return std::malloc(size);
}

void* ReallocTagged(void* block, std::size_t size, std::uint32_t, std::uint32_t, std::uint32_t) {
    return std::realloc(block, size);
}

// Copies text with its terminator; returns null when malloc fails.
char* StrDupTagged(const char* text) {
    const std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy != nullptr) {
        std::memcpy(copy, text, n);
    }
    return copy;
}

} // namespace core
