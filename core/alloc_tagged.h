#pragma once
// Heap allocation with descriptive four-character tags. The tags name the purpose of a block
// for the reader of the code; they are neither stored nor checked. Every block is released
// with the ordinary free().

#include <cstddef>
#include <cstdint>

namespace core {

void* AllocTagged(std::size_t size, std::uint32_t tag1, std::uint32_t tag2, std::uint32_t tag3);
void* ReallocTagged(void* block, std::size_t size, std::uint32_t tag1, std::uint32_t tag2,
                    std::uint32_t tag3);
char* StrDupTagged(const char* text);

} // namespace core
