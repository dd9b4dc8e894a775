/*
 * XOR-scrambles a buffer in place; running it a second time restores the bytes.
 */
#include "core/asset_format.h"

namespace core {

void AstScramble(void* data, std::size_t size, std::uint8_t multiplier) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        // The product keeps only its low byte: i=3 with multiplier 0x3B gives 0xB1.
        bytes[i] ^= static_cast<std::uint8_t>(i * multiplier);
    }
}

} // namespace core
