#pragma once
// CAssetAST: the asset manager over the "*.ast" archives. It reads every archive's directory
// at Open, loads entries on demand, counts locks and frees blocks. Development mode (a file
// "assetdev.cfg" in the current directory) records every loaded Guid into "assetload.dat" at
// destruction; a file "assetdbg.cfg" dumps every block it makes into "<guid>.bin".

#include "core/asset_manager.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace core {

// What astls and the tests want to know about a directory entry.
struct AssetEntryInfo {
    AssetType type = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t unpackedSize = 0; // 0: variant entry
    std::uint32_t archiveVersion = 0;
    std::uint32_t archiveOrder = 0;
    const char* name = nullptr;
};

class CAssetAST : public CAsset {
public:
    CAssetAST();
    ~CAssetAST() override;

    int Open(const char* name, const char* pattern, std::uint32_t a, std::uint32_t b,
             std::uint32_t c) override;
    bool Exists(const Guid& guid) override;
    AssetBlock* Load(const Guid& guid, AssetType type) override;
    AssetBlock* LoadVariant(const Guid& guid, AssetType type, std::uint32_t variant) override;
    void Free(const Guid& guid) override;
    void FreeBlock(AssetBlock* block) override;
    void Gen(const Guid& guid, AssetBlock* block, bool copy) override;
    AssetType GetType(const Guid& guid) override;
    const void* FindMeta(const Guid& guid, std::uint32_t id, std::uint32_t* size) override;
    bool Enumerate(int* started, Guid* guid, AssetType type) override;
    void FreeAllExcept(int count, const Guid* keep) override;
    void FreeAllUnlocked() override;
    void Lock(const Guid& guid) override;
    void LockBlock(AssetBlock* block) override;
    int GetLockCount(const Guid& guid) override;
    int GetLockCountBlock(const AssetBlock* block) override;
    void Unlock(const Guid& guid) override;
    void UnlockBlock(AssetBlock* block) override;
    bool FindByName(const char* name, Guid* guid) override;
    const char* GetName(const Guid& guid) override;

    bool GetEntryInfo(const Guid& guid, AssetEntryInfo* info) const;
    // Variant ids of a variant entry in table order; empty for plain or unknown entries.
    std::vector<std::uint32_t> GetVariants(const Guid& guid);
    bool IsDevMode() const { return devMode_; }
    std::size_t ArchiveCount() const { return archives_.size(); }

private:
    struct Archive {
        std::FILE* file = nullptr; // null after a damaged directory
        std::uint32_t order = 0;
        std::uint32_t version = 0;
        std::uint64_t fileSize = 0;
        std::vector<std::uint8_t> meta;
        std::vector<char> names;
    };
    struct DirEntry {
        AssetType type = 0;
        Archive* archive = nullptr;
        std::uint32_t dataOffset = 0;
        std::uint32_t packedSize = 0;
        std::uint32_t unpackedSize = 0;
        std::uint32_t metaOffset = 0;
        const char* name = nullptr;
    };
    struct Loaded {
        AssetBlock* block = nullptr;
        bool owned = false;
        std::int32_t locks = 0;
    };
    using Directory = std::map<Guid, DirEntry, GuidLessFn>;

    void OpenArchive(const std::string& path);
    bool ReadDirectory(Archive& archive, std::uint32_t count, const std::string& path);
    void ReadMetadata(Archive& archive);
    void ReadNames(Archive& archive, long namePosition);
    // The packed bytes (and the CRC word before them) lie within the archive file.
    static bool PackedInFile(const Archive& archive, std::uint32_t offset, std::uint32_t size);
    // The entry's CRC word and packed bytes (size + 4 bytes from offset - 4).
    bool ReadPacked(Archive& archive, std::uint32_t offset, std::uint32_t size,
                    std::vector<std::uint8_t>* crcAndBytes);
    bool ReadPacked(Archive& archive, std::uint32_t offset, std::uint32_t size, std::uint8_t* crcAndBytes);
    AssetBlock* LoadPlain(const Guid& guid, const DirEntry& entry);
    // A plain entry whose packed size is its size and the blob's header (stored unpacked).
    AssetBlock* LoadStoredInPlace(const Guid& guid, const DirEntry& entry);
    // The CRC word (first 4 bytes) matches the packed bytes after it (archives that carry CRCs).
    bool PackedIntact(const Guid& guid, const Archive& archive, const std::uint8_t* crcAndBytes,
                      std::uint32_t packedSize) const;
    AssetBlock* LoadFromVariantTable(const Guid& guid, const DirEntry& entry, std::uint32_t variant);
    AssetBlock* MakeBlock(const Guid& guid, const DirEntry& entry, const std::uint8_t* packed,
                          std::uint32_t packedSize, std::uint32_t unpackedSize, std::uint32_t variant);
    void Enter(const Guid& guid, AssetBlock* block, bool owned);
    void Release(std::map<Guid, Loaded, GuidLessFn>::iterator it);
    void DumpBlock(const AssetBlock& block) const;
    void SaveLoadRecord();

    std::vector<std::unique_ptr<Archive>> archives_;
    Directory directory_;
    std::map<Guid, Loaded, GuidLessFn> loaded_;
    Directory::const_iterator cursor_;
    bool devMode_ = false;
    std::set<Guid, GuidLessFn> recorded_;
};

} // namespace core
