#pragma once
// FileStream: a big-endian binary reader over a disk file (the level files). Open returns
// false when the file cannot be opened (traced under ".\filestream.cpp" as
// "can't open file: <name>; error: <reason>"). Reading past the end puts the stream into the
// fail state, traces one "#err" line and yields zeros; Good() tells the caller.
// '\' in names is taken as the directory separator.

#include <cstdint>
#include <fstream>
#include <string>

namespace core {

class FileStream {
public:
    bool Open(const std::string& name);
    void Close();
    bool IsOpen() const { return file_.is_open(); }
    bool Good() const { return file_.good() && !failed_; }
    bool Fail() const { return failed_ || file_.fail(); }

    std::int32_t ReadInt32();
    std::int16_t ReadInt16();
    std::uint16_t ReadUInt16();
    std::uint8_t ReadUInt8();
    // u16 length (most significant byte first), then that many bytes, cut at the first zero byte.
    std::string ReadString();
    // Reads `count` bytes into `buffer` (null: skips them); false on a short read.
    bool ReadBytes(void* buffer, std::size_t count);

private:
    bool ReadRaw(void* buffer, std::size_t count);

    std::ifstream file_;
    std::string name_;
    bool failed_ = false;
    bool reportedEnd_ = false;
};

} // namespace core
