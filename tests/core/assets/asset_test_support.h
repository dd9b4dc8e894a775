#pragma once
// Shared helpers of the asset tests: a temporary folder that is also the current directory,
// capture of the "#err" trace, and archive fixtures made with the writer library.

#include "core/guid.h"
#include "tools/lib/ast_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assettest {

// Creates a fresh folder under the system's temporary folder, makes it the current directory
// and switches the "#*" trace ids on; undoes all of it on destruction.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Everything traced so far into "trace.log" (closes the trace files to flush them).
    std::string TraceText() const;

private:
    std::string path_;
    std::string previous_;
};

std::vector<std::uint8_t> Bytes(const std::string& text);
// Deterministic noise, `size` bytes.
std::vector<std::uint8_t> Noise(std::size_t size, std::uint32_t seed);
// Text that compresses well.
std::vector<std::uint8_t> Repetitive(std::size_t size);

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool FileExists(const std::string& path);

tools::AstEntrySource Plain(const std::string& name, std::uint32_t type, std::vector<std::uint8_t> data);
tools::AstEntrySource Plain(const core::Guid& guid, std::uint32_t type, std::vector<std::uint8_t> data);
// Writes the archive; fails the current test when the writer refuses an entry.
void WriteArchive(const std::string& path, const tools::AstWriteOptions& options,
                  std::vector<tools::AstEntrySource> entries);

// "%08x.%x.%x.%x", the trace form.
std::string TraceGuid(const core::Guid& guid);

} // namespace assettest
