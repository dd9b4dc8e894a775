/*
 * Opens data files as an in-memory byte array, taken either from a locked asset archive entry or
 * from a whole disk file read into a tagged allocation. Two global mode flags set by FileSysInit
 * decide which sources Open tries, archive first. Close releases whichever source was used, and
 * ReadByte walks position_ over the array.
 */
#include "core/filesys.h"

#include "core/alloc_tagged.h"
#include "core/asset.h"
#include "core/crash.h"
#include "core/trace.h"
#include "platform/sys/path_map.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace core {

namespace {

bool g_archiveMode = false;
bool g_plainFileMode = true;

} // namespace

void FileSysInit(bool archive, bool plainFiles) {
    g_archiveMode = archive;
    g_plainFileMode = plainFiles;
    debug::TracePrint(".\\filesys.cpp", debug::kTraceLevelNormal, "FileSys init:%s%s\n",
                      archive ? " AST" : "", plainFiles ? " File" : "");
}

bool FileSysArchiveMode() {
    return g_archiveMode;
}
bool FileSysPlainFileMode() {
    return g_plainFileMode;
}

// Both separators become '#' and one more '#' ends the name: "a/b\c" gives "a#b#c#", and a null
// path gives "#".
std::string FileSysArchiveName(const char* path) {
    std::string name(path != nullptr ? path : "");
    for (char& c : name) {
        if (c == '\\' || c == '/') {
            c = '#';
        }
    }
    name.push_back('#');
    return name;
}

CFilesysTextBinaryFile::~CFilesysTextBinaryFile() {
    Close();
}

bool CFilesysTextBinaryFile::Open(const char* path) {
    if (data_ != nullptr) {
        debug::Crash("FileSys::Open called twice (%s)", path != nullptr ? path : "");
    }
    if (path == nullptr) {
        return false;
    }
    // Short-circuit order means disk is tried only when archive mode is off or the archive lookup
    // fails.
    return (g_archiveMode && OpenFromArchive(path)) || (g_plainFileMode && OpenFromDisk(path));
}

bool CFilesysTextBinaryFile::OpenFromArchive(const char* path) {
    Guid guid;
    if (!AssetFindByName(FileSysArchiveName(path).c_str(), &guid)) {
        return false;
    }
    AssetBlock* block = assetLoad(guid, kAssetData, 0);
    if (block == nullptr) {
        return false;
    }
    // The block stays locked while data_ points into it; Close unlocks and frees it through guid_.
    AssetLockBlock(block);
    guid_ = guid;
    data_ = block->Data();
    size_ = block->dataSize;
    position_ = 0;
    return true;
}

bool CFilesysTextBinaryFile::OpenFromDisk(const char* path) {
    std::FILE* file = platform::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    struct stat info {};
    // Only regular files whose size fits a signed 32-bit value are read, so the length fits size_.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 0x7FFFFFFF) {
        std::fclose(file);
        return false;
    }
    const auto length = static_cast<std::uint32_t>(info.st_size);
    // One spare byte so an empty file still has a data pointer.
    auto* buffer = static_cast<std::uint8_t*>(AllocTagged(length + 1u, FourCC("FSYS"), 0, 0));
    if (buffer == nullptr) {
        std::fclose(file);
        return false;
    }
    const std::size_t got = std::fread(buffer, 1, length, file);
    std::fclose(file);
    if (got != length) {
        std::free(buffer);
        return false;
    }
    // ownedData_ is set only for disk files, so Close frees only memory this reader allocated.
    ownedData_ = buffer;
    data_ = buffer;
    size_ = length;
    position_ = 0;
    return true;
}

void CFilesysTextBinaryFile::Close() {
    if (!guid_.IsNull()) {
        assetUnlock(guid_);
        assetFree(guid_);
        guid_ = Guid{};
    }
    std::free(ownedData_);
    ownedData_ = nullptr;
    data_ = nullptr;
    size_ = 0;
    position_ = 0;
}

int CFilesysTextBinaryFile::ReadByte() {
    // Returns -1 when nothing is open or the position is at or past the end, including after Seek
    // or Skip beyond the size.
    if (data_ == nullptr || position_ >= size_) {
        return -1;
    }
    return data_[position_++];
}

} // namespace core
