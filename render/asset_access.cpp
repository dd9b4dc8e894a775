/*
 * Routes the render engine's asset reads through a replaceable AssetAccess, whose default passes
 * each call on to the game's asset manager. It also reads the fixed header fields of the blocks
 * that are lent out.
 */
#include "render/asset_access.h"

#include "core/asset.h"

#include <cstring>

namespace renderengine::render {

namespace {

// The asset manager's functions take non-const blocks while the interface lends them as const, so
// this only strips the const.
core::AssetBlock* Mutable(const void* block) {
    return const_cast<core::AssetBlock*>(static_cast<const core::AssetBlock*>(block));
}

// The game's asset manager.
class ArchiveAssets final : public AssetAccess {
public:
    const void* Load(const core::Guid& guid, std::uint32_t type, std::uint32_t variant) override {
        return core::assetLoad(guid, type, variant);
    }
    std::uint32_t GetType(const core::Guid& guid) override { return core::AssetGetType(guid); }
    const void* FindMeta(const core::Guid& guid, std::uint32_t id, std::uint32_t* size) override {
        return core::AssetFindMeta(guid, id, size);
    }
    void FreeBlock(const void* block) override { core::AssetFreeBlock(Mutable(block)); }
    void Free(const core::Guid& guid) override { core::assetFree(guid); }
    void LockBlock(const void* block) override { core::AssetLockBlock(Mutable(block)); }
    void UnlockBlock(const void* block) override { core::AssetUnlockBlock(Mutable(block)); }
};

ArchiveAssets g_archive;
// Starts on the default, so Assets() works before any SetAssetAccess call.
AssetAccess* g_access = &g_archive;

std::uint32_t HeaderWord(const void* block, std::size_t offset) {
    std::uint32_t v;
    // Copied byte by byte in host order, so offsets need no 4-byte alignment.
    std::memcpy(&v, static_cast<const std::uint8_t*>(block) + offset, 4);
    return v;
}

} // namespace

AssetAccess& Assets() {
    return *g_access;
}

void SetAssetAccess(AssetAccess* access) {
    g_access = access ? access : &g_archive;
}

std::uint32_t BlockHeaderSize(const void* block) {
    return HeaderWord(block, 0);
}
std::uint32_t BlockDataSize(const void* block) {
    // The Guid fills bytes 4 to 19 and the type bytes 20 to 23, which puts the data size at 24 and
    // the variant at 28.
    return HeaderWord(block, 24);
}
std::uint32_t BlockVariant(const void* block) {
    return HeaderWord(block, 28);
}
const std::uint8_t* BlockData(const void* block) {
    // The data starts where the block's own header-size field says, not at a fixed offset.
    return static_cast<const std::uint8_t*>(block) + BlockHeaderSize(block);
}

} // namespace renderengine::render
