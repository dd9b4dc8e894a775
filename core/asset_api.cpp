/*
 * Routes each free function of the asset API to the one CAsset held in g_assets. AssetSystemInit
 * must run before any call has an effect, and AssetSystemShutdown ends it. Beyond that pointer,
 * the functions keep no state of their own.
 */
#include "core/asset.h"

#include "core/asset_final.h"

namespace core {

namespace {

// The single manager, set by AssetSystemInit and cleared by AssetSystemShutdown.
CAsset* g_assets = nullptr;

} // namespace

// Returns 0 when a manager already exists, otherwise Open's result; the manager created is a
// CAssetAST.
int AssetSystemInit(const char* name, const char* pattern, std::uint32_t a, std::uint32_t b,
                    std::uint32_t c) {
    if (g_assets != nullptr) {
        return 0;
    }
    g_assets = new CAssetAST();
    return g_assets->Open(name, pattern, a, b, c);
}

// With no manager this deletes null and leaves the pointer null, so a second call does nothing.
void AssetSystemShutdown() {
    delete g_assets;
    g_assets = nullptr;
}

CAsset* AssetSystem() {
    return g_assets;
}

bool AssetExists(const Guid& guid) {
    return g_assets != nullptr && g_assets->Exists(guid);
}

// Goes to LoadVariant; the default variant 0 accepts any variant already loaded.
AssetBlock* assetLoad(const Guid& guid, AssetType type, std::uint32_t variant) {
    return g_assets != nullptr ? g_assets->LoadVariant(guid, type, variant) : nullptr;
}

void assetFree(const Guid& guid) {
    if (g_assets != nullptr) {
        g_assets->Free(guid);
    }
}

void AssetFreeBlock(AssetBlock* block) {
    if (g_assets != nullptr) {
        g_assets->FreeBlock(block);
    }
}

AssetType AssetGetType(const Guid& guid) {
    return g_assets != nullptr ? g_assets->GetType(guid) : 0;
}

const void* AssetFindMeta(const Guid& guid, std::uint32_t id, std::uint32_t* size) {
    return g_assets != nullptr ? g_assets->FindMeta(guid, id, size) : nullptr;
}

void AssetLock(const Guid& guid) {
    if (g_assets != nullptr) {
        g_assets->Lock(guid);
    }
}

void AssetLockBlock(AssetBlock* block) {
    if (g_assets != nullptr) {
        g_assets->LockBlock(block);
    }
}

int AssetGetLockCount(const Guid& guid) {
    return g_assets != nullptr ? g_assets->GetLockCount(guid) : 0;
}

int AssetGetLockCountBlock(const AssetBlock* block) {
    return g_assets != nullptr ? g_assets->GetLockCountBlock(block) : 0;
}

void assetUnlock(const Guid& guid) {
    if (g_assets != nullptr) {
        g_assets->Unlock(guid);
    }
}

void AssetUnlockBlock(AssetBlock* block) {
    if (g_assets != nullptr) {
        g_assets->UnlockBlock(block);
    }
}

bool AssetFindByName(const char* name, Guid* guid) {
    return g_assets != nullptr && g_assets->FindByName(name, guid);
}

const char* AssetGetName(const Guid& guid) {
    return g_assets != nullptr ? g_assets->GetName(guid) : nullptr;
}

} // namespace core
