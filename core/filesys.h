#pragma once
// The file layer: data files opened by path come from a 'DATA' entry of the asset archives
// (archive mode) or from disk (plain-file mode). The archive name of a path has every '\' and
// '/' replaced by '#' and one '#' appended: "menus\main.xml" -> "menus#main.xml#"; it is found
// by case-insensitive prefix. Start-up calls FileSysInit(true, true).

#include "core/guid.h"
#include "core/util_io.h"

#include <cstdint>
#include <string>

namespace core {

void FileSysInit(bool archive, bool plainFiles);
bool FileSysArchiveMode();
bool FileSysPlainFileMode();

// "menus\main.xml" -> "menus#main.xml#".
std::string FileSysArchiveName(const char* path);

class CFilesysTextBinaryFile : public CUtilIOBinRead {
public:
    explicit CFilesysTextBinaryFile(UtilIOCloseCallback onClose = nullptr, std::uintptr_t user = 0)
        : CUtilIOBinRead(onClose, user) {}
    ~CFilesysTextBinaryFile() override;

    // Archive entry first (when archive mode is on), then disk (when plain-file mode is on).
    // A second Open on the same reader is fatal.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return data_ != nullptr; }
    const std::uint8_t* Data() const { return data_; }
    // The archive entry served, or the null Guid for a disk file.
    const Guid& EntryGuid() const { return guid_; }

    std::uint32_t GetPosition() const override { return position_; }
    std::uint32_t GetSize() const override { return size_; }
    int ReadByte() override;
    void Skip(std::int32_t delta) override { position_ += static_cast<std::uint32_t>(delta); }
    void Seek(std::uint32_t position) override { position_ = position; }

private:
    bool OpenFromArchive(const char* path);
    bool OpenFromDisk(const char* path);

    const std::uint8_t* data_ = nullptr;
    std::uint8_t* ownedData_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t position_ = 0;
    Guid guid_;
};

} // namespace core
