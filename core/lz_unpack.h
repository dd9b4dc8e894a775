#pragma once
// The archive's blob unpacker. A blob is u32 unpacked size N, u8 method, then either N stored
// bytes (method 1) or the LZ token stream: a little-endian 16-bit flag word whose bits, from the
// least significant, say literal (0) or back-reference (1) for the next 16 tokens. A reference
// is two bytes b0 b1: distance (b0 >> 4) * 256 + b1, length (b0 & 15) + 1, copied byte by byte
// so it may overlap what it produces.

#include <cstddef>
#include <cstdint>

namespace core {

// Unpacks the blob of `blobSize` bytes into `out` (room for `outSize` bytes). Returns N, or -1
// when the blob is damaged: shorter than its header, N above `outSize`, tokens running past the
// blob, or a reference of distance 0 or reaching before the start of the output.
std::int64_t AssetUnpackLz(const void* blob, std::size_t blobSize, void* out, std::size_t outSize);

// The unpacked size a blob announces, or -1 when the blob is too short to hold its header.
std::int64_t AssetBlobUnpackedSize(const void* blob, std::size_t blobSize);

// The largest N that a blob of `blobSize` bytes can honestly produce (16 bytes per 17 bits).
std::uint64_t AssetBlobMaxUnpacked(std::size_t blobSize);

} // namespace core
