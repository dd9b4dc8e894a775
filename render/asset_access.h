#pragma once
// How the render engine reads the asset archives: the subset of the asset API that textures
// (and fonts) use, behind an interface so tests can hand in a small in-memory store. The default
// goes to the game's asset manager.
//
// A block is an AssetBlock as the asset manager lends it: a 36-byte header {u32 header size,
// Guid, u32 type, u32 data size, u32 variant, u32 0} followed by the data.

#include "core/guid.h"

#include <cstdint>

namespace renderengine::render {

class AssetAccess {
public:
    virtual ~AssetAccess() = default;
    // The block of (guid, type, variant) or null; type 0 matches any type.
    virtual const void* Load(const core::Guid& guid, std::uint32_t type, std::uint32_t variant) = 0;
    // Type of the entry, 0 when unknown.
    virtual std::uint32_t GetType(const core::Guid& guid) = 0;
    // Metadata item of the entry and its size, or null.
    virtual const void* FindMeta(const core::Guid& guid, std::uint32_t id, std::uint32_t* size) = 0;
    virtual void FreeBlock(const void* block) = 0;
    // Frees whatever block of the Guid is loaded.
    virtual void Free(const core::Guid& guid) = 0;
    virtual void LockBlock(const void* block) = 0;
    virtual void UnlockBlock(const void* block) = 0;
};

// The access in use; never null.
AssetAccess& Assets();
// Replaces it (null: back to the default). The caller keeps ownership.
void SetAssetAccess(AssetAccess* access);

// Header fields of a block.
std::uint32_t BlockHeaderSize(const void* block);
std::uint32_t BlockDataSize(const void* block);
std::uint32_t BlockVariant(const void* block);
const std::uint8_t* BlockData(const void* block);

} // namespace renderengine::render
