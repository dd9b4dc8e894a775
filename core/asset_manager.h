#pragma once
// CAsset: the asset manager's interface. The game uses the free functions of core/asset.h;
// tools and tests that need enumeration or Gen take the manager from AssetSystem().

#include "core/asset.h"

#include <cstdint>

namespace core {

class CAsset {
public:
    virtual ~CAsset() = default;
    virtual int Open(const char* name, const char* pattern, std::uint32_t a, std::uint32_t b,
                     std::uint32_t c) = 0;
    virtual bool Exists(const Guid& guid) = 0;
    virtual AssetBlock* Load(const Guid& guid, AssetType type) = 0;
    virtual AssetBlock* LoadVariant(const Guid& guid, AssetType type, std::uint32_t variant) = 0;
    virtual void Free(const Guid& guid) = 0;
    virtual void FreeBlock(AssetBlock* block) = 0;
    // Registers a block made by the caller under `guid`; with `copy` the manager keeps its own copy.
    virtual void Gen(const Guid& guid, AssetBlock* block, bool copy) = 0;
    virtual AssetType GetType(const Guid& guid) = 0;
    virtual const void* FindMeta(const Guid& guid, std::uint32_t id, std::uint32_t* size) = 0;
    // Set *started to 0 to begin; type 0 matches every entry. One enumeration at a time.
    virtual bool Enumerate(int* started, Guid* guid, AssetType type) = 0;
    virtual void FreeAllExcept(int count, const Guid* keep) = 0;
    virtual void FreeAllUnlocked() = 0;
    virtual void Lock(const Guid& guid) = 0;
    virtual void LockBlock(AssetBlock* block) = 0;
    virtual int GetLockCount(const Guid& guid) = 0;
    virtual int GetLockCountBlock(const AssetBlock* block) = 0;
    virtual void Unlock(const Guid& guid) = 0;
    virtual void UnlockBlock(AssetBlock* block) = 0;
    virtual bool FindByName(const char* name, Guid* guid) = 0;
    virtual const char* GetName(const Guid& guid) = 0;
    virtual int Reserved21(std::uint32_t, std::uint32_t, std::uint32_t) { return -1; }
    virtual void Reserved22() {}
};

} // namespace core
