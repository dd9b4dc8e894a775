/*
 * Implements the archive-backed asset manager. Open finds the archive files, and OpenArchive reads
 * each header and merges its directory into directory_; it then reads the archive's metadata blob
 * and, from version 3, its name table. Every load goes through LoadVariant, which either serves a
 * block already in loaded_ or reads the entry's CRC word and packed bytes. It checks the CRC from
 * version 2 and unpacks into a malloc'd AssetBlock by one of three paths: plain, stored in place,
 * or chosen from a variant table. loaded_ holds one block per Guid with its lock count and
 * ownership, and Free, FreeAllUnlocked and Gen release only unlocked blocks. Archive files stay
 * open until destruction, and DirEntry names and metadata pointers point into buffers each Archive
 * keeps.
 */
#include "core/asset_final.h"

#include "core/alloc_tagged.h"
#include "core/asset_format.h"
#include "core/crc32.h"
#include "core/lz_unpack.h"
#include "core/trace.h"
#include "platform/sys/find_file.h"
#include "platform/sys/module_path.h"
#include "platform/sys/path_map.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace core {

namespace {

constexpr std::uint32_t kTagAst = FourCC("AST");

// Folds only ASCII capitals; every other byte compares as it is.
char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when name begins with query, ignoring ASCII case; an empty query matches any name, and a
// name shorter than the query fails at its terminator. Example: "Menu" matches "MENU_BACK" but not
// "MEN".
bool PrefixMatchNoCase(const char* name, const char* query) {
    for (; *query != 0; ++name, ++query) {
        if (*name == 0 || FoldCase(*name) != FoldCase(*query)) {
            return false;
        }
    }
    return true;
}

// The matching files of a search pattern "dir\\name-pattern", in the order the search lists them.
std::vector<std::string> ListMatches(const std::string& pattern) {
    std::vector<std::string> paths;
    // The directory part is everything before the last '/' or '\\'; a bare file pattern lists
    // matches in ".".
    const std::size_t cut = pattern.find_last_of("/\\");
    const std::string dir = cut == std::string::npos ? std::string(".") : pattern.substr(0, cut);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return paths;
    }
    do {
        // Subdirectories are skipped, and each file is rebuilt as dir joined to its name with a
        // backslash.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            paths.push_back(dir + "\\" + found.cFileName);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return paths;
}

// The directory of the running executable plus "\\*.ast"; the module path is cut to at most 512
// characters, and a path without a backslash falls back to ".".
std::string ExecutableSearchPattern() {
    char path[MAX_PATH * 2] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, 512);
    std::string module(path, std::min<DWORD>(n, 512));
    const std::size_t cut = module.find_last_of('\\');
    return (cut == std::string::npos ? std::string(".") : module.substr(0, cut)) + "\\*.ast";
}

// A short read, end of file included, counts as failure.
bool ReadExact(std::FILE* file, void* buffer, std::size_t size) {
    return std::fread(buffer, 1, size, file) == size;
}

// The type filter for Enumerate: 0 matches every type, TEX also matches ATEX, the AM* wildcard
// matches its four types, and any other wanted type must be equal.
bool TypeMatches(AssetType wanted, AssetType type) {
    if (wanted == 0 || wanted == type) {
        return true;
    }
    if (wanted == kAssetTex) {
        return type == kAssetAnimTex;
    }
    if (wanted == kAssetAmAny) {
        return type == FourCC("AMR") || type == FourCC("AMB") || type == FourCC("AMX") ||
               type == FourCC("AMT");
    }
    return false;
}

// An existence test for the control files in the working directory; the file is opened and closed
// at once.
bool FileCanBeRead(const char* name) {
    std::FILE* f = std::fopen(name, "rt");
    if (f == nullptr) {
        return false;
    }
    std::fclose(f);
    return true;
}

// Unpacks a blob that must give exactly `unpackedSize` bytes; *ok is false when it is damaged.
std::vector<std::uint8_t> UnpackWhole(const std::uint8_t* blob, std::size_t blobSize,
                                      std::uint32_t unpackedSize, bool* ok) {
    *ok = false;
    std::vector<std::uint8_t> out;
    // Both size checks come before any allocation, so a blob whose header or size bound disagrees
    // with the expected size costs nothing.
    if (unpackedSize > AssetBlobMaxUnpacked(blobSize) ||
        AssetBlobUnpackedSize(blob, blobSize) != unpackedSize) {
        return out;
    }
    out.resize(unpackedSize);
    *ok = AssetUnpackLz(blob, blobSize, out.data(), out.size()) == static_cast<std::int64_t>(unpackedSize);
    // On a failed or short unpack the caller gets an empty vector along with *ok false.
    if (!*ok) {
        out.clear();
    }
    return out;
}

} // namespace

// cursor_ starts at the end, so Enumerate returns false until a caller passes *started == 0. Dev
// mode is fixed at construction by whether assetdev.cfg can be opened.
CAssetAST::CAssetAST() : cursor_(directory_.end()), devMode_(FileCanBeRead("assetdev.cfg")) {}

CAssetAST::~CAssetAST() {
    if (devMode_) {
        // In dev mode, the Guids looked up this session are merged into assetload.dat.
        SaveLoadRecord();
    }
    for (auto& [guid, loaded] : loaded_) {
        // Only owned blocks are freed; a block entered by Gen without copy belongs to its caller.
        if (loaded.owned) {
            std::free(loaded.block);
        }
    }
    loaded_.clear();
    // An archive whose directory was refused already had its file closed and set to null.
    for (auto& archive : archives_) {
        if (archive->file != nullptr) {
            std::fclose(archive->file);
        }
    }
}

// The name and the three words are ignored, and 0 is returned in every case. Once any archive has
// opened, a second call does nothing. cursor_ is reset because directory_ has changed.
int CAssetAST::Open(const char*, const char* pattern, std::uint32_t, std::uint32_t, std::uint32_t) {
    if (!archives_.empty()) {
        return 0;
    }
    const std::string search = pattern != nullptr ? std::string(pattern) : ExecutableSearchPattern();
    for (const std::string& path : ListMatches(search)) {
        OpenArchive(path);
    }
    cursor_ = directory_.end();
    return 0;
}

// A file that is not regular, cannot be opened, has the wrong magic, has an unknown version or has
// a short header leaves no Archive behind. One that passes the header is kept even when its
// directory then fails, with file set to null.
void CAssetAST::OpenArchive(const std::string& path) {
    const std::string native = platform::NativePath(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec)) {
        return;
    }
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    std::uint8_t head[12];
    std::uint32_t words[4] = {};
    bool ok = ReadExact(file, head, sizeof(head)) && std::memcmp(head, kAstMagic, 8) == 0 &&
              AstKnownVersion(ReadLe32(head + 8));
    const std::uint32_t version = ok ? ReadLe32(head + 8) : 0;
    // Version 2 and later carry four header words (order at index 1, count at index 3), older
    // versions two (order, count). The directory therefore starts at byte 28 or byte 20.
    const int wordCount = version >= kAstVersion2 ? 4 : 2;
    std::uint8_t raw[16];
    ok = ok && ReadExact(file, raw, 4u * wordCount);
    if (!ok) {
        std::fclose(file);
        return;
    }
    for (int i = 0; i < wordCount; ++i) {
        words[i] = ReadLe32(raw + 4 * i);
    }
    auto archive = std::make_unique<Archive>();
    archive->file = file;
    archive->version = version;
    archive->order = wordCount == 4 ? words[1] : words[0];
    const std::uint32_t count = wordCount == 4 ? words[3] : words[1];
    // A size that cannot be read becomes 0, which makes the bounds checks below refuse any
    // directory entries and entry data of this archive.
    archive->fileSize = static_cast<std::uint64_t>(std::filesystem::file_size(native, ec));
    if (ec) {
        archive->fileSize = 0;
    }
    // The Archive lives behind a unique_ptr, so record and the DirEntry::archive pointers taken
    // from it stay valid as archives_ grows.
    Archive& record = *archive;
    archives_.push_back(std::move(archive));
    if (ReadDirectory(record, count, path)) {
        ReadMetadata(record);
    }
}

bool CAssetAST::ReadDirectory(Archive& archive, std::uint32_t count, const std::string& path) {
    // A count the rest of the file cannot hold is refused before any entry is read, so a damaged
    // header cannot keep start-up reading (or listing) entries that are not there.
    const long position = std::ftell(archive.file);
    // Room is the number of whole directory entries that fit between the current position and the
    // end of the file; a position past the end gives 0.
    const std::uint64_t room =
        position >= 0 && static_cast<std::uint64_t>(position) <= archive.fileSize
            ? (archive.fileSize - static_cast<std::uint64_t>(position)) / sizeof(AstDirEntry)
            : 0;
    if (count > room) {
        debug::TraceError(
            "assetOpen: %s is damaged (%u directory entries, room for %u) - AST file is DAMAGED!\n",
            path.c_str(), count, static_cast<std::uint32_t>(std::min<std::uint64_t>(room, count)));
        std::fclose(archive.file);
        archive.file = nullptr;
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        AstDirEntry raw;
        // Entries merged before a short read stay in directory_. The archive's null file makes
        // LoadVariant and GetVariants refuse them.
        if (!ReadExact(archive.file, &raw, sizeof(raw))) {
            std::fclose(archive.file);
            archive.file = nullptr;
            return false;
        }
        DirEntry entry;
        entry.type = raw.type;
        entry.archive = &archive;
        entry.dataOffset = raw.dataOffset;
        entry.packedSize = raw.packedSize;
        entry.unpackedSize = raw.unpackedSize;
        entry.metaOffset = raw.metaOffset;
        // A Guid already seen in another archive is replaced when this archive's order is higher
        // or equal. With orders 1 then 2, the order-2 entry wins; with equal orders, the archive
        // opened later wins.
        auto [it, inserted] = directory_.try_emplace(raw.guid, entry);
        if (!inserted && it->second.archive->order <= archive.order) {
            it->second = entry;
        }
    }
    return true;
}

// The metadata head follows the directory: the packed and unpacked sizes, then from version 1 the
// absolute offset of the packed blob; before version 1 the blob follows the head directly. A
// damaged or missing blob leaves meta empty, so FindMeta finds nothing, but the names are still
// read.
void CAssetAST::ReadMetadata(Archive& archive) {
    std::uint8_t head[12];
    const std::size_t headSize = archive.version >= kAstVersion1 ? 12 : 8;
    if (!ReadExact(archive.file, head, headSize)) {
        return;
    }
    const std::uint32_t packedSize = ReadLe32(head);
    const std::uint32_t unpackedSize = ReadLe32(head + 4);
    // From version 3 the name table starts right after this head, so its position is taken before
    // seeking to the blob.
    const long afterHead = std::ftell(archive.file);
    if (archive.version >= kAstVersion1 && std::fseek(archive.file, ReadLe32(head + 8), SEEK_SET) != 0) {
        return;
    }
    const long start = std::ftell(archive.file);
    // The check is written as start <= fileSize - packedSize, after packedSize <= fileSize, so the
    // sum cannot overflow.
    if (start >= 0 && packedSize <= archive.fileSize &&
        static_cast<std::uint64_t>(start) <= archive.fileSize - packedSize) {
        std::vector<std::uint8_t> packed(packedSize);
        if (ReadExact(archive.file, packed.data(), packed.size())) {
            bool ok = false;
            std::vector<std::uint8_t> meta = UnpackWhole(packed.data(), packed.size(), unpackedSize, &ok);
            if (ok) {
                archive.meta = std::move(meta);
            }
        }
    }
    if (archive.version >= kAstVersion3 && afterHead >= 0) {
        ReadNames(archive, afterHead);
    }
}

// The name table is a 12-byte head (record count, packed size, unpacked size) followed by the
// packed table. Once unpacked, the table is passed through AstScramble with kAstNameScramble in
// place before it is walked.
void CAssetAST::ReadNames(Archive& archive, long namePosition) {
    std::uint8_t head[12];
    if (std::fseek(archive.file, namePosition, SEEK_SET) != 0 ||
        !ReadExact(archive.file, head, sizeof(head))) {
        return;
    }
    const std::uint32_t nameCount = ReadLe32(head);
    const std::uint32_t packedSize = ReadLe32(head + 4);
    const std::uint32_t unpackedSize = ReadLe32(head + 8);
    const std::uint64_t start = static_cast<std::uint64_t>(namePosition) + sizeof(head);
    if (packedSize > archive.fileSize || start > archive.fileSize - packedSize) {
        return;
    }
    std::vector<std::uint8_t> packed(packedSize);
    if (!ReadExact(archive.file, packed.data(), packed.size())) {
        return;
    }
    bool ok = false;
    std::vector<std::uint8_t> table = UnpackWhole(packed.data(), packed.size(), unpackedSize, &ok);
    if (!ok) {
        return;
    }
    AstScramble(table.data(), table.size(), kAstNameScramble);
    // DirEntry::name points into archive.names, so this buffer must not be reassigned while the
    // directory is in use.
    archive.names.assign(table.begin(), table.end());
    // Every record is a Guid and a zero-terminated name; a record running off the table ends the walk.
    std::size_t pos = 0;
    const std::size_t size = archive.names.size();
    // The guard leaves at least one byte after the Guid, and memchr bounds each name by the
    // table's end. Example: with a 16-byte Guid and a 40-byte table, a record at pos 20 leaves 20
    // bytes, and the terminator is sought only in the last 4. Names whose Guid is not in
    // directory_ are skipped.
    for (std::uint32_t i = 0; i < nameCount && size - pos > sizeof(Guid); ++i) {
        Guid guid;
        std::memcpy(&guid, archive.names.data() + pos, sizeof(Guid));
        const char* name = archive.names.data() + pos + sizeof(Guid);
        const void* terminator = std::memchr(name, 0, size - pos - sizeof(Guid));
        if (terminator == nullptr) {
            break;
        }
        auto it = directory_.find(guid);
        if (it != directory_.end()) {
            it->second.name = name;
        }
        // The next record starts just past the terminator.
        pos = static_cast<std::size_t>(static_cast<const char*>(terminator) - archive.names.data()) + 1;
    }
}

// Packed bytes are preceded by their 4-byte CRC word, so the offset must be at least 4. The end is
// summed in 64 bits: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010 instead of wrapping to
// 0x10, and must not pass fileSize.
bool CAssetAST::PackedInFile(const Archive& archive, std::uint32_t offset, std::uint32_t size) {
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + size;
    return offset >= 4 && end <= archive.fileSize;
}

bool CAssetAST::ReadPacked(Archive& archive, std::uint32_t offset, std::uint32_t size,
                           std::vector<std::uint8_t>* crcAndBytes) {
    // Nothing is allocated for what the file cannot hold.
    if (!PackedInFile(archive, offset, size)) {
        return false;
    }
    // The vector holds the CRC word followed by size packed bytes.
    crcAndBytes->resize(static_cast<std::size_t>(size) + 4);
    return ReadPacked(archive, offset, size, crcAndBytes->data());
}

bool CAssetAST::ReadPacked(Archive& archive, std::uint32_t offset, std::uint32_t size,
                           std::uint8_t* crcAndBytes) {
    if (!PackedInFile(archive, offset, size)) {
        return false;
    }
    // Reading starts 4 bytes early, so the CRC word and the data come in one read.
    if (std::fseek(archive.file, static_cast<long>(offset - 4), SEEK_SET) != 0) {
        return false;
    }
    return ReadExact(archive.file, crcAndBytes, static_cast<std::size_t>(size) + 4);
}

// Counts blocks entered by Gen as well as archive entries.
bool CAssetAST::Exists(const Guid& guid) {
    return loaded_.count(guid) != 0 || directory_.count(guid) != 0;
}

AssetBlock* CAssetAST::Load(const Guid& guid, AssetType type) {
    return LoadVariant(guid, type, 0);
}

// A block in memory is served when its variant matches, when variant 0 is asked for (any loaded
// variant then satisfies), or when it is locked. A locked block is therefore never swapped for
// another variant.
AssetBlock* CAssetAST::LoadVariant(const Guid& guid, AssetType type, std::uint32_t variant) {
    auto loaded = loaded_.find(guid);
    if (loaded != loaded_.end() &&
        (loaded->second.block->variant == variant || variant == 0 || loaded->second.locks > 0)) {
        return loaded->second.block;
    }
    // Dev mode records every Guid that reaches the directory lookup, whether it is found or not.
    if (devMode_) {
        recorded_.insert(guid);
    }
    auto found = directory_.find(guid);
    // A nonzero type must equal the entry's type exactly; the TEX and AM* widening applies only to
    // Enumerate.
    if (found == directory_.end() || found->second.archive->file == nullptr ||
        (type != 0 && type != found->second.type)) {
        return nullptr;
    }
    const DirEntry& entry = found->second;
    // A nonzero unpacked size marks a plain entry, and zero marks an entry whose data is a variant
    // table. A plain entry already loaded under another variant number is returned as it is.
    if (entry.unpackedSize != 0) {
        if (loaded != loaded_.end()) {
            return loaded->second.block;
        }
        return LoadPlain(guid, entry);
    }
    return LoadFromVariantTable(guid, entry, variant);
}

AssetBlock* CAssetAST::LoadPlain(const Guid& guid, const DirEntry& entry) {
    // When the packed size is exactly the blob header plus the unpacked size, the blob may be
    // stored uncompressed, and it is read straight into its block.
    if (entry.packedSize >= kAstBlobHeaderSize &&
        entry.packedSize - kAstBlobHeaderSize == entry.unpackedSize && entry.unpackedSize != 0) {
        return LoadStoredInPlace(guid, entry);
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadPacked(*entry.archive, entry.dataOffset, entry.packedSize, &bytes)) {
        return nullptr;
    }
    std::uint8_t* packed = bytes.data() + 4;
    // The CRC covers the bytes as stored, so it is checked before DATA entries are unscrambled.
    if (!PackedIntact(guid, *entry.archive, bytes.data(), entry.packedSize)) {
        return nullptr;
    }
    if (entry.type == kAssetData) {
        AstScramble(packed, entry.packedSize, kAstDataScramble);
    }
    AssetBlock* block = MakeBlock(guid, entry, packed, entry.packedSize, entry.unpackedSize, 0);
    if (block == nullptr) {
        return nullptr;
    }
    // Enter starts the new block at lock count 0, owned by the manager.
    Enter(guid, block, true);
    DumpBlock(*block);
    return block;
}

bool CAssetAST::PackedIntact(const Guid& guid, const Archive& archive, const std::uint8_t* crcAndBytes,
                             std::uint32_t packedSize) const {
    // Archives before version 2 carry no checked CRC, so their data is accepted as read.
    if (archive.version < kAstVersion2) {
        return true;
    }
    const std::uint32_t stored = ReadLe32(crcAndBytes);
    const std::uint32_t computed = Crc32Buffer(crcAndBytes + 4, packedSize);
    if (computed != stored) {
        debug::TraceError("assetLoad: entry %s is damaged (CRC %08x vs %08x) - AST file is DAMAGED!\n", guid,
                          computed, stored);
        return false;
    }
    return true;
}

AssetBlock* CAssetAST::LoadStoredInPlace(const Guid& guid, const DirEntry& entry) {
    // Read straight into the block, so that a large entry (a tune) is neither copied nor held
    // twice: the CRC word and the blob's header land in the room of the block's own header, which
    // is written once they have been checked.
    constexpr std::size_t kLead = 4 + kAstBlobHeaderSize;
    static_assert(kLead <= sizeof(AssetBlock));
    if (!PackedInFile(*entry.archive, entry.dataOffset, entry.packedSize)) {
        return nullptr;
    }
    const std::uint64_t blockSize = static_cast<std::uint64_t>(entry.unpackedSize) + sizeof(AssetBlock);
    auto* base = static_cast<std::uint8_t*>(AllocTagged(blockSize, kTagAst, FourCC("ucmp"), FourCC("finl")));
    if (base == nullptr) {
        debug::TraceError("assetLoad: out of memory (%i byte)\n", static_cast<int>(blockSize));
        return nullptr;
    }
    // lead is placed so that the CRC word and blob header end exactly where the block's header
    // ends. With the 36-byte header and a blob header of H bytes, lead starts at 32 - H, and the
    // payload lands at offset 36, where Data() reads it.
    std::uint8_t* lead = base + sizeof(AssetBlock) - kLead;
    std::uint8_t* packed = lead + 4;
    if (!ReadPacked(*entry.archive, entry.dataOffset, entry.packedSize, lead) ||
        !PackedIntact(guid, *entry.archive, lead, entry.packedSize)) {
        std::free(base);
        return nullptr;
    }
    if (entry.type == kAssetData) {
        AstScramble(packed, entry.packedSize, kAstDataScramble);
    }
    AssetBlock* block = nullptr;
    // The blob header's byte 4 must name the stored method, and the blob's own size must agree,
    // before those header bytes are overwritten by the AssetBlock fields.
    if (packed[4] == kAstMethodStored &&
        AssetBlobUnpackedSize(packed, entry.packedSize) == entry.unpackedSize) {
        block = reinterpret_cast<AssetBlock*>(base);
        *block = AssetBlock{};
        block->guid = guid;
        block->type = entry.type;
        block->dataSize = entry.unpackedSize;
    } else {
        // Packed after all, to just this size: unpacked into a block of its own.
        block = MakeBlock(guid, entry, packed, entry.packedSize, entry.unpackedSize, 0);
        // base is freed only after MakeBlock, because packed points into it.
        std::free(base);
        if (block == nullptr) {
            return nullptr;
        }
    }
    Enter(guid, block, true);
    DumpBlock(*block);
    return block;
}

// The entry's data is a table: a record count, then AstVariantRecords. The count is capped by how
// many records the table can hold, and the first record carrying the wanted variant is used.
AssetBlock* CAssetAST::LoadFromVariantTable(const Guid& guid, const DirEntry& entry, std::uint32_t variant) {
    std::vector<std::uint8_t> table;
    if (!ReadPacked(*entry.archive, entry.dataOffset, entry.packedSize, &table)) {
        return nullptr;
    }
    const std::uint8_t* records = table.data() + 4;
    const std::size_t tableSize = entry.packedSize;
    if (tableSize < 4) {
        return nullptr;
    }
    const std::uint64_t n = ReadLe32(records);
    const std::uint64_t fit = (tableSize - 4) / sizeof(AstVariantRecord);
    AstVariantRecord record{};
    bool present = false;
    for (std::uint64_t i = 0; i < std::min(n, fit) && !present; ++i) {
        std::memcpy(&record, records + 4 + i * sizeof(AstVariantRecord), sizeof(record));
        present = record.variant == variant;
    }
    if (!present) {
        return nullptr;
    }
    auto loaded = loaded_.find(guid);
    // Any block still loaded for this Guid is unlocked, since LoadVariant returns locked ones. It
    // is released before the new variant is unpacked.
    if (loaded != loaded_.end()) {
        if (loaded->second.block->variant == variant) {
            return loaded->second.block;
        }
        Release(loaded);
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadPacked(*entry.archive, record.dataOffset, record.packedSize, &bytes)) {
        return nullptr;
    }
    const std::uint8_t* packed = bytes.data() + 4;
    // The same CRC rule as PackedIntact, with the variant named in the trace.
    if (entry.archive->version >= kAstVersion2) {
        const std::uint32_t stored = ReadLe32(bytes.data());
        const std::uint32_t computed = Crc32Buffer(packed, record.packedSize);
        if (computed != stored) {
            debug::TraceError(
                "assetLoad: entry %s (variant %08x) is damaged (CRC %08x vs %08x) - AST file is DAMAGED!\n",
                guid, variant, computed, stored);
            return nullptr;
        }
    }
    AssetBlock* block = MakeBlock(guid, entry, packed, record.packedSize, record.unpackedSize, variant);
    if (block == nullptr) {
        return nullptr;
    }
    Enter(guid, block, true);
    DumpBlock(*block);
    return block;
}

AssetBlock* CAssetAST::MakeBlock(const Guid& guid, const DirEntry& entry, const std::uint8_t* packed,
                                 std::uint32_t packedSize, std::uint32_t unpackedSize,
                                 std::uint32_t variant) {
    // The size is checked against what the blob can yield and against the blob's own header, so a
    // damaged size is refused before any allocation.
    if (unpackedSize > AssetBlobMaxUnpacked(packedSize) ||
        AssetBlobUnpackedSize(packed, packedSize) != unpackedSize) {
        if (variant != 0) {
            debug::TraceError(
                "assetLoad: entry %s (variant %08x) is damaged (size %u) - AST file is DAMAGED!\n", guid,
                variant, unpackedSize);
        } else {
            debug::TraceError("assetLoad: entry %s is damaged (size %u) - AST file is DAMAGED!\n", guid,
                              unpackedSize);
        }
        return nullptr;
    }
    // The block is the 36-byte header plus the data; for example, 1000 unpacked bytes need 1036.
    const std::uint64_t blockSize = static_cast<std::uint64_t>(unpackedSize) + sizeof(AssetBlock);
    auto* block = static_cast<AssetBlock*>(AllocTagged(blockSize, kTagAst, FourCC("ucmp"), FourCC("finl")));
    if (block == nullptr) {
        debug::TraceError("assetLoad: out of memory (%i byte)\n", static_cast<int>(blockSize));
        return nullptr;
    }
    *block = AssetBlock{};
    block->guid = guid;
    block->type = entry.type;
    block->dataSize = unpackedSize;
    block->variant = variant;
    // Unpacking must yield exactly unpackedSize bytes; a short or failed unpack frees the block
    // and traces the entry as damaged.
    if (AssetUnpackLz(packed, packedSize, block->Data(), unpackedSize) !=
        static_cast<std::int64_t>(unpackedSize)) {
        std::free(block);
        if (variant != 0) {
            debug::TraceError(
                "assetLoad: entry %s (variant %08x) is damaged (unpack) - AST file is DAMAGED!\n", guid,
                variant);
        } else {
            debug::TraceError("assetLoad: entry %s is damaged (unpack) - AST file is DAMAGED!\n", guid);
        }
        return nullptr;
    }
    return block;
}

// Overwrites any slot for the Guid without freeing its block; every caller here releases an
// earlier block first. The lock count always restarts at 0.
void CAssetAST::Enter(const Guid& guid, AssetBlock* block, bool owned) {
    Loaded& slot = loaded_[guid];
    slot.block = block;
    slot.owned = owned;
    slot.locks = 0;
}

// Frees the block only when owned, then drops the slot in either case.
void CAssetAST::Release(std::map<Guid, Loaded, GuidLessFn>::iterator it) {
    if (it->second.owned) {
        std::free(it->second.block);
    }
    loaded_.erase(it);
}

void CAssetAST::DumpBlock(const AssetBlock& block) const {
    // Checked on every load. While assetdbg.cfg exists, each loaded block is written to the
    // working directory as a file named by its Guid words (and its variant). The file holds the
    // type and data-size words followed by the data.
    if (!FileCanBeRead("assetdbg.cfg")) {
        return;
    }
    char name[64];
    const Guid& g = block.guid;
    if (block.variant != 0) {
        std::snprintf(name, sizeof(name), "%08x-%08x-%08x-%08x %08x.bin", g.w[0], g.w[1], g.w[2], g.w[3],
                      block.variant);
    } else {
        std::snprintf(name, sizeof(name), "%08x-%08x-%08x-%08x.bin", g.w[0], g.w[1], g.w[2], g.w[3]);
    }
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) {
        return;
    }
    const std::uint32_t head[2] = {block.type, block.dataSize};
    std::fwrite(head, sizeof(head), 1, f);
    std::fwrite(block.Data(), 1, block.dataSize, f);
    std::fclose(f);
}

// An unknown or locked Guid only produces a trace; nothing is freed.
void CAssetAST::Free(const Guid& guid) {
    auto it = loaded_.find(guid);
    if (it == loaded_.end()) {
        debug::TraceError("assetFree: GUID %s not loaded\n", guid);
        return;
    }
    if (it->second.locks >= 1) {
        debug::TraceError("assetFree: Can't free locked GUID %s (count %i)\n", guid, it->second.locks);
        return;
    }
    Release(it);
}

void CAssetAST::FreeBlock(AssetBlock* block) {
    if (block != nullptr) {
        Free(block->guid);
    }
}

// Replaces the loaded block for guid with the caller's block. With copy, an owned duplicate of the
// header and data is entered; otherwise the caller's block is entered unowned and never freed
// here. In both cases the entered block's guid field is overwritten. A null block just removes an
// unlocked one, and a locked one stops the call.
void CAssetAST::Gen(const Guid& guid, AssetBlock* block, bool copy) {
    auto it = loaded_.find(guid);
    if (it != loaded_.end()) {
        if (it->second.locks >= 1) {
            debug::TraceError("assetGen: Can't re-gen locked GUID %s (count %i)\n", guid, it->second.locks);
            return;
        }
        Release(it);
    }
    if (block == nullptr) {
        return;
    }
    AssetBlock* entered = block;
    if (copy) {
        const std::uint64_t size = static_cast<std::uint64_t>(block->headerSize) + block->dataSize;
        entered = static_cast<AssetBlock*>(AllocTagged(size, kTagAst, FourCC("gen"), 0));
        if (entered == nullptr) {
            debug::TraceError("assetGen: Can't allocate 0x%x byte for GUID %s\n", static_cast<unsigned>(size),
                              guid);
            return;
        }
        std::memcpy(entered, block, size);
    }
    entered->guid = guid;
    Enter(guid, entered, copy);
}

// Loaded blocks are asked first, so a block entered by Gen reports its own type.
AssetType CAssetAST::GetType(const Guid& guid) {
    auto loaded = loaded_.find(guid);
    if (loaded != loaded_.end()) {
        return loaded->second.block->type;
    }
    auto found = directory_.find(guid);
    return found != directory_.end() ? found->second.type : 0;
}

// metaOffset indexes the archive's unpacked metadata: a record count, then AstMetaRecords whose
// offsets are relative to that table. The count is capped by the room left, and the returned
// pointer lives in archive.meta.
const void* CAssetAST::FindMeta(const Guid& guid, std::uint32_t id, std::uint32_t* size) {
    auto found = directory_.find(guid);
    if (found == directory_.end() || found->second.metaOffset == kAstNoMeta) {
        return nullptr;
    }
    const std::vector<std::uint8_t>& meta = found->second.archive->meta;
    const std::uint64_t table = found->second.metaOffset;
    if (table + 4 > meta.size()) {
        return nullptr;
    }
    const std::uint64_t n = ReadLe32(meta.data() + table);
    const std::uint64_t fit = (meta.size() - table - 4) / sizeof(AstMetaRecord);
    for (std::uint64_t i = 0; i < std::min(n, fit); ++i) {
        AstMetaRecord record;
        std::memcpy(&record, meta.data() + table + 4 + i * sizeof(AstMetaRecord), sizeof(record));
        if (record.id != id) {
            continue;
        }
        const std::uint64_t start = table + record.offset;
        if (start + record.size > meta.size()) {
            return nullptr;
        }
        if (size != nullptr) {
            *size = record.size;
        }
        return meta.data() + start;
    }
    return nullptr;
}

// cursor_ is one shared position, so only one enumeration can run at a time. *started == 0
// restarts it at the first Guid in directory_'s key order, and each call returns the next matching
// entry and steps past it.
bool CAssetAST::Enumerate(int* started, Guid* guid, AssetType type) {
    if (started == nullptr) {
        return false;
    }
    if (*started == 0) {
        *started = 1;
        cursor_ = directory_.begin();
    }
    for (; cursor_ != directory_.end(); ++cursor_) {
        if (TypeMatches(type, cursor_->second.type)) {
            if (guid != nullptr) {
                *guid = cursor_->first;
            }
            ++cursor_;
            return true;
        }
    }
    return false;
}

void CAssetAST::FreeAllExcept(int count, const Guid* keep) {
    std::vector<Guid> held;
    // Kept Guids that are loaded are locked for the sweep and unlocked after it, so their lock
    // counts end as they began. A Guid listed twice is locked and unlocked twice.
    for (int i = 0; i < count && keep != nullptr; ++i) {
        auto it = loaded_.find(keep[i]);
        if (it != loaded_.end()) {
            ++it->second.locks;
            held.push_back(keep[i]);
        }
    }
    FreeAllUnlocked();
    for (const Guid& guid : held) {
        auto it = loaded_.find(guid);
        if (it != loaded_.end()) {
            --it->second.locks;
        }
    }
}

void CAssetAST::FreeAllUnlocked() {
    // Blocks are collected first because freeing erases from loaded_, which would break the walk.
    // Unowned blocks are left in place.
    std::vector<AssetBlock*> victims;
    for (auto& [guid, loaded] : loaded_) {
        if (loaded.locks == 0 && loaded.owned) {
            victims.push_back(loaded.block);
        }
    }
    for (AssetBlock* block : victims) {
        FreeBlock(block);
    }
}

void CAssetAST::Lock(const Guid& guid) {
    auto it = loaded_.find(guid);
    if (it != loaded_.end()) {
        ++it->second.locks;
    }
}

void CAssetAST::LockBlock(AssetBlock* block) {
    if (block != nullptr) {
        Lock(block->guid);
    }
}

int CAssetAST::GetLockCount(const Guid& guid) {
    auto it = loaded_.find(guid);
    return it != loaded_.end() ? it->second.locks : 0;
}

int CAssetAST::GetLockCountBlock(const AssetBlock* block) {
    return block != nullptr ? GetLockCount(block->guid) : 0;
}

// Unlocking at count 0 is traced and leaves the count at 0; unknown Guids are ignored.
void CAssetAST::Unlock(const Guid& guid) {
    auto it = loaded_.find(guid);
    if (it == loaded_.end()) {
        return;
    }
    if (it->second.locks > 0) {
        --it->second.locks;
        return;
    }
    debug::TraceError("assetUnlock: GUID %s already unlocked\n", guid);
}

void CAssetAST::UnlockBlock(AssetBlock* block) {
    if (block != nullptr) {
        Unlock(block->guid);
    }
}

// Walks directory_ in Guid order and returns the first entry whose name begins with name, ignoring
// ASCII case; entries without a name are skipped.
bool CAssetAST::FindByName(const char* name, Guid* guid) {
    if (name == nullptr) {
        return false;
    }
    for (const auto& [key, entry] : directory_) {
        if (entry.name != nullptr && PrefixMatchNoCase(entry.name, name)) {
            if (guid != nullptr) {
                *guid = key;
            }
            return true;
        }
    }
    return false;
}

// The name points into its archive's name table; the result is null for an unknown or unnamed
// Guid.
const char* CAssetAST::GetName(const Guid& guid) {
    auto found = directory_.find(guid);
    return found != directory_.end() ? found->second.name : nullptr;
}

bool CAssetAST::GetEntryInfo(const Guid& guid, AssetEntryInfo* info) const {
    auto found = directory_.find(guid);
    if (found == directory_.end() || info == nullptr) {
        return false;
    }
    info->type = found->second.type;
    info->packedSize = found->second.packedSize;
    info->unpackedSize = found->second.unpackedSize;
    info->archiveVersion = found->second.archive->version;
    info->archiveOrder = found->second.archive->order;
    info->name = found->second.name;
    return true;
}

// Only variant-table entries of an open archive list variants. The table is read together with its
// CRC word, so the count sits at byte 4 and the records start at byte 8; each record's leading
// word is taken as the id.
std::vector<std::uint32_t> CAssetAST::GetVariants(const Guid& guid) {
    std::vector<std::uint32_t> ids;
    auto found = directory_.find(guid);
    if (found == directory_.end() || found->second.unpackedSize != 0 ||
        found->second.archive->file == nullptr) {
        return ids;
    }
    std::vector<std::uint8_t> table;
    if (!ReadPacked(*found->second.archive, found->second.dataOffset, found->second.packedSize, &table) ||
        table.size() < 8) {
        return ids;
    }
    const std::uint64_t n = ReadLe32(table.data() + 4);
    const std::uint64_t fit = (table.size() - 8) / sizeof(AstVariantRecord);
    for (std::uint64_t i = 0; i < std::min(n, fit); ++i) {
        ids.push_back(ReadLe32(table.data() + 8 + i * sizeof(AstVariantRecord)));
    }
    return ids;
}

// Merges the Guids already in assetload.dat, read up to 100 characters per line, with those
// recorded this session. Both pass through recorded_, so each appears once, and the whole file is
// rewritten.
void CAssetAST::SaveLoadRecord() {
    if (std::FILE* in = std::fopen("assetload.dat", "rt")) {
        char line[128];
        while (std::fgets(line, 101, in) != nullptr) {
            Guid g;
            if (std::sscanf(line, "%08x-%08x-%08x-%08x", &g.w[0], &g.w[1], &g.w[2], &g.w[3]) == 4) {
                recorded_.insert(g);
            }
        }
        std::fclose(in);
    }
    std::FILE* out = std::fopen("assetload.dat", "wt");
    if (out == nullptr) {
        return;
    }
    for (const Guid& g : recorded_) {
        std::fprintf(out, "%08x-%08x-%08x-%08x\n", g.w[0], g.w[1], g.w[2], g.w[3]);
    }
    std::fclose(out);
}

} // namespace core
