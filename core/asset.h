#pragma once
// The asset API: the only way the game reaches the asset manager. Entries of the "*.ast"
// archives are named by a Guid, carry a four-character type (core::FourCC("TEX")) and are lent
// out as AssetBlocks: a 36-byte header followed by the unpacked data. A block stays valid until
// it is freed; lock it to keep FreeAllUnlocked/FreeAllExcept from releasing it.
//
// Every function does nothing and returns 0 / null / false while no manager exists.

#include "core/fourcc.h"
#include "core/guid.h"

#include <cstdint>

namespace core {

using AssetType = std::uint32_t;

constexpr AssetType kAssetTex = FourCC("TEX");
constexpr AssetType kAssetAnimTex = FourCC("ATEX");
constexpr AssetType kAssetFont = FourCC("FONT");
constexpr AssetType kAssetPart = FourCC("PART");
constexpr AssetType kAssetSamp = FourCC("SAMP");
constexpr AssetType kAssetMp3 = FourCC("MP3");
constexpr AssetType kAssetData = FourCC("DATA");
// Enumerate wildcard: matches 'AMR', 'AMB', 'AMX' and 'AMT'.
constexpr AssetType kAssetAmAny = FourCC("AM*");

// A loaded asset. The data follows the header directly (Data()); it is only 4-byte aligned,
// so read wider values with memcpy.
struct AssetBlock {
    std::uint32_t headerSize = sizeof(AssetBlock); // always 0x24
    Guid guid;
    AssetType type = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t variant = 0; // 0 for plain entries
    std::uint32_t reserved = 0;

    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(this) + headerSize; }
    const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(this) + headerSize; }
};
static_assert(sizeof(AssetBlock) == 0x24);

class CAsset;

// Creates the manager once and opens every archive. `pattern` null: "*.ast" beside the
// executable; otherwise a path whose file-name part may hold '*' and '?' ("dir/*.ast", or one
// file). Archives open in sorted file-name order. A second call returns 0 and does nothing.
int AssetSystemInit(const char* name, const char* pattern, std::uint32_t a, std::uint32_t b, std::uint32_t c);
void AssetSystemShutdown();
CAsset* AssetSystem(); // null while no manager exists

bool AssetExists(const Guid& guid);
AssetBlock* assetLoad(const Guid& guid, AssetType type, std::uint32_t variant = 0);
void assetFree(const Guid& guid);
void AssetFreeBlock(AssetBlock* block);
AssetType AssetGetType(const Guid& guid);
const void* AssetFindMeta(const Guid& guid, std::uint32_t id, std::uint32_t* size);
void AssetLock(const Guid& guid);
void AssetLockBlock(AssetBlock* block);
int AssetGetLockCount(const Guid& guid);
int AssetGetLockCountBlock(const AssetBlock* block);
void assetUnlock(const Guid& guid);
void AssetUnlockBlock(AssetBlock* block);
bool AssetFindByName(const char* name, Guid* guid);
const char* AssetGetName(const Guid& guid);

} // namespace core
