#pragma once
// The on-disk layout of the "*.ast" archives, shared by the game's reader and the archive
// writer in tools/lib. Every integer is a little-endian u32 unless noted.
//
//   magic "ASSET\0\0\0", version
//   version <  0x10200: order, count
//   version >= 0x10200: reserved, order, reserved, count
//   count directory entries (AstDirEntry)
//   metadata block: packed size, unpacked size, [offset of the packed bytes, version >= 0x10100]
//                   (version 0x10000: the packed bytes follow here)
//   name table header, version >= 0x10300: name count, packed size, unpacked size, packed bytes
//   entry data: each run of packed bytes is preceded by the CRC-32 of those bytes
//
// A packed blob is: u32 unpacked size, u8 method (1 stored, else LZ), then the method's bytes.

#include "core/guid.h"

#include <cstddef>
#include <cstdint>

namespace core {

constexpr char kAstMagic[8] = {'A', 'S', 'S', 'E', 'T', 0, 0, 0};
constexpr std::uint32_t kAstVersion0 = 0x10000; // no metadata offset, no CRC check, no names
constexpr std::uint32_t kAstVersion1 = 0x10100; // metadata offset word
constexpr std::uint32_t kAstVersion2 = 0x10200; // reserved header words, CRC check
constexpr std::uint32_t kAstVersion3 = 0x10300; // name table
constexpr std::uint32_t kAstNoMeta = 0xFFFFFFFFu;
constexpr std::uint8_t kAstMethodStored = 1;
constexpr std::uint8_t kAstMethodLz = 2;
constexpr std::size_t kAstBlobHeaderSize = 5;

// Scrambling multipliers of the name table and of plain 'DATA' entries.
constexpr std::uint8_t kAstNameScramble = 0x3B;
constexpr std::uint8_t kAstDataScramble = 0xA7;

struct AstDirEntry {
    Guid guid;
    std::uint32_t type;
    std::uint32_t dataOffset;
    std::uint32_t packedSize;
    std::uint32_t unpackedSize; // 0: the packed bytes are a variant table
    std::uint32_t metaOffset;   // kAstNoMeta when the entry has no metadata
};
static_assert(sizeof(AstDirEntry) == 36);

struct AstVariantRecord {
    std::uint32_t variant;
    std::uint32_t dataOffset;
    std::uint32_t packedSize;
    std::uint32_t unpackedSize;
};
static_assert(sizeof(AstVariantRecord) == 16);

struct AstMetaRecord {
    std::uint32_t id;
    std::uint32_t offset; // from the start of the entry's metadata table
    std::uint32_t size;
};
static_assert(sizeof(AstMetaRecord) == 12);

inline bool AstKnownVersion(std::uint32_t version) {
    return version == kAstVersion0 || version == kAstVersion1 || version == kAstVersion2 ||
           version == kAstVersion3;
}

// Byte i is XORed with the low byte of i * multiplier. Its own inverse.
void AstScramble(void* data, std::size_t size, std::uint8_t multiplier);

inline std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace core
