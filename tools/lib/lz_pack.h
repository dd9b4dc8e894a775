#pragma once
// The archive's LZ encoder and blob packing, the writing side of core/lz_unpack.h.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

enum class AstPacking {
    Auto,   // LZ when it is smaller than storing
    Stored, // method 1
    Lz,     // always LZ
};

// The LZ token stream of `data` (without the blob header): flag words and tokens. Hash chains
// over three-byte prefixes find references of up to 16 bytes within 4095 bytes back.
std::vector<std::uint8_t> LzCompress(const std::uint8_t* data, std::size_t size);

// A complete blob: u32 unpacked size, method byte, then the stored bytes or the LZ stream.
std::vector<std::uint8_t> PackBlob(const std::uint8_t* data, std::size_t size, AstPacking packing);

} // namespace tools
