/*
 * Reads and writes the level file laid out in level_file.h. ReadLevelFile pulls bytes from a
 * LevelFileSource, either a file on disk through FileLevelSource or a memory block through
 * MemoryLevelSource. It reads them by way of Reader, which decodes big-endian numbers and
 * length-prefixed text and stores in `error` why a read fell short. Before each part whose size
 * comes from the file is allocated, Reader::Fits checks that size against the bytes still in the
 * source. WriteLevelFile emits the same fields in the same order with the Put helpers, and
 * MakeFlatLevelFile builds a minimal LevelFile to write.
 */
#include "game/level_file.h"

#include "core/filestream.h"
#include "platform/sys/path_map.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Bytes of the smallest object record: type, x, z, variant, shape type, an empty kind text and
// the extra length.
constexpr std::uint64_t kMinObjectRecordBytes = 1 + 2 + 2 + 1 + 1 + 2 + 4;

// Bounds every read by the size measured before reading, so Remaining needs no seek and the stream
// only sees reads that fit.
class FileLevelSource : public LevelFileSource {
public:
    FileLevelSource(core::FileStream& stream, std::uint64_t size) : stream_(stream), size_(size) {}
    bool Read(void* buffer, std::size_t count) override {
        // Compared as count > size_ - at_ so that at_ + count is never formed. at_ never passes
        // size_.
        if (count > size_ - at_) {
            return false;
        }
        if (!stream_.ReadBytes(buffer, count)) {
            return false;
        }
        // Advanced only after a successful read, so a failed read leaves Remaining unchanged.
        at_ += count;
        return true;
    }
    std::uint64_t Remaining() const override { return size_ - at_; }

private:
    core::FileStream& stream_;
    std::uint64_t size_;
    std::uint64_t at_ = 0;
};

// Big-endian reads that fail (and name what was missing) when the source runs short.
class Reader {
public:
    Reader(LevelFileSource& source, std::string& error) : source_(source), error_(error) {}

    bool Bytes(void* out, std::size_t count, const char* what) {
        if (source_.Read(out, count)) {
            return true;
        }
        error_ = std::string("file ends inside the ") + what;
        return false;
    }
    // Bytes are folded in most significant first: 0x01 0x02 gives 0x0102 = 258. For a signed T the
    // low bits are taken as they are, so an i16 of 0xFF 0xFE becomes -2.
    template <typename T> bool Number(T& out, const char* what) {
        std::uint8_t b[sizeof(T)];
        if (!Bytes(b, sizeof(T), what)) {
            return false;
        }
        std::uint64_t value = 0;
        for (std::uint8_t byte : b) {
            value = (value << 8) | byte;
        }
        out = static_cast<T>(value);
        return true;
    }
    // A failure in the length prefix reports the same name as a failure in the bytes.
    bool Text(std::string& out, const char* what) {
        std::uint16_t length = 0;
        if (!Number(length, what)) {
            return false;
        }
        out.assign(length, '\0');
        // A zero length reads nothing after the prefix and leaves an empty string.
        if (length > 0 && !Bytes(out.data(), length, what)) {
            return false;
        }
        // Cuts the text at its first zero byte, so a length of 5 over "ab\0cd" yields "ab".
        out.resize(std::strlen(out.c_str()));
        return true;
    }
    // The next `count` bytes are there (without reading them).
    bool Fits(std::uint64_t count, const char* what) {
        if (count <= source_.Remaining()) {
            return true;
        }
        error_ = std::string("the ") + what + " (" + std::to_string(count) +
                 " bytes) runs past the end of the file";
        return false;
    }
    // For refusals that are not about running short, such as the level size.
    bool Fail(const std::string& reason) {
        error_ = reason;
        return false;
    }

private:
    LevelFileSource& source_;
    std::string& error_;
};

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t v) {
    out.push_back(v);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    // Text longer than 65535 bytes is cut to the length the u16 prefix can carry, and the reader
    // gets the cut text back.
    const std::size_t length = std::min<std::size_t>(text.size(), 0xFFFF);
    PutU16(out, static_cast<std::uint16_t>(length));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

} // namespace

// Uses the same bound as FileLevelSource. A null buffer or a zero count only moves the position,
// which is how a skip works here.
bool MemoryLevelSource::Read(void* buffer, std::size_t count) {
    if (count > size_ - at_) {
        return false;
    }
    if (buffer != nullptr && count > 0) {
        std::memcpy(buffer, data_ + at_, count);
    }
    at_ += count;
    return true;
}

// Follows the reader's rule for the extra block. For length 20 on a 2 x 3 level: 16 bytes leave n
// = 4, then 2 * 6 = 12 cell bytes leave n = -8, so the result is 28. For length 10 the 16-byte
// part is skipped and the result is 12. A length of 0 or less gives 0.
std::int64_t ExtraBlockBytes(std::int32_t length, std::int32_t width, std::int32_t height) {
    std::int64_t n = length;
    std::int64_t bytes = 0;
    if (n >= 16) {
        bytes += 16;
        n -= 16;
    }
    if (n > 0) {
        // The 64-bit product keeps 2 * width * height from overflowing for any int32 size.
        const std::int64_t cells = 2 * static_cast<std::int64_t>(width) * height;
        bytes += cells;
        n -= cells;
        if (n > 0) {
            bytes += n;
        }
    }
    return bytes;
}

bool ReadLevelFile(LevelFileSource& source, LevelFile& file, std::string& error) {
    Reader in(source, error);
    // Reset first, so a refused file leaves no fields from an earlier read.
    file = LevelFile{};
    if (!in.Text(file.header, "header") || !in.Number(file.width, "width") ||
        !in.Number(file.height, "height")) {
        return false;
    }
    // Checked before any size is derived from width and height, which keeps the later vertex and
    // cell counts positive.
    if (file.width < 1 || file.width > LevelFile::kMaxCells || file.height < 1 ||
        file.height > LevelFile::kMaxCells) {
        return in.Fail("level size " + std::to_string(file.width) + " x " + std::to_string(file.height) +
                       " outside 1..1024");
    }
    if (!in.Number(file.reserved, "reserved byte") || !in.Number(file.extraLength, "extra block length")) {
        return false;
    }
    const auto extraBytes =
        static_cast<std::uint64_t>(ExtraBlockBytes(file.extraLength, file.width, file.height));
    // Fits runs before resize, so a huge length in a short file is refused without allocating.
    // ExtraBlockBytes never returns a negative value for these sizes, so the cast above is exact.
    if (!in.Fits(extraBytes, "extra block")) {
        return false;
    }
    file.extra.resize(static_cast<std::size_t>(extraBytes));
    if (!in.Bytes(file.extra.data(), file.extra.size(), "extra block") ||
        !in.Number(file.startX, "start x") || !in.Number(file.startZ, "start z")) {
        return false;
    }
    // A 1024 x 1024 level needs 1025 * 1025 = 1050625 height bytes and 1048576 flag bytes. Both
    // are checked together before either vector grows.
    const std::size_t vertices =
        static_cast<std::size_t>(file.width + 1) * static_cast<std::size_t>(file.height + 1);
    const std::size_t cells = static_cast<std::size_t>(file.width) * static_cast<std::size_t>(file.height);
    if (!in.Fits(vertices + cells, "heights and cell flags")) {
        return false;
    }
    file.heights.resize(vertices);
    file.cellFlags.resize(cells);
    if (!in.Bytes(file.heights.data(), vertices, "heights") ||
        !in.Bytes(file.cellFlags.data(), cells, "cell flags") ||
        !in.Number(file.objectCount, "object count")) {
        return false;
    }
    // A count of zero or less reads no records and goes straight to the trailer, leaving objects
    // empty.
    if (file.objectCount > 0) {
        // Each record takes at least 13 bytes, so a count that the remaining bytes cannot hold is
        // refused before reserve allocates for it.
        if (!in.Fits(static_cast<std::uint64_t>(file.objectCount) * kMinObjectRecordBytes,
                     "object records")) {
            return false;
        }
        file.objects.reserve(static_cast<std::size_t>(file.objectCount));
        for (std::int32_t i = 0; i < file.objectCount; ++i) {
            LevelObjectRecord record;
            std::int32_t extraLength = 0;
            if (!in.Number(record.type, "object records") || !in.Number(record.x, "object records") ||
                !in.Number(record.z, "object records") || !in.Number(record.variant, "object records") ||
                !in.Number(record.shapeType, "object records") || !in.Text(record.kind, "object records") ||
                !in.Number(extraLength, "object records")) {
                return false;
            }
            // An extra length of zero or less means the record has no extra bytes.
            if (extraLength > 0) {
                if (!in.Fits(static_cast<std::uint64_t>(extraLength), "object's extra block")) {
                    return false;
                }
                record.extra.resize(static_cast<std::size_t>(extraLength));
                if (!in.Bytes(record.extra.data(), record.extra.size(), "object's extra block")) {
                    return false;
                }
            }
            file.objects.push_back(std::move(record));
        }
    }
    // Bytes after the trailer are left unread and do not cause a refusal.
    return in.Number(file.trailer, "trailer");
}

bool ReadLevelFile(const std::uint8_t* data, std::size_t size, LevelFile& file, std::string& error) {
    MemoryLevelSource source(data, size);
    return ReadLevelFile(source, file, error);
}

bool ReadLevelFile(const std::string& path, LevelFile& file, std::string& error) {
    core::FileStream stream;
    if (!stream.Open(path)) {
        error = "can't open the file";
        return false;
    }
    std::error_code failed;
    // The size comes from the file system through the native path, not from the stream. It bounds
    // every read of FileLevelSource, and both failure paths close the stream before returning.
    const std::uintmax_t size = std::filesystem::file_size(platform::NativePath(path), failed);
    if (failed) {
        stream.Close();
        error = "can't read the file's size: " + failed.message();
        return false;
    }
    FileLevelSource source(stream, size);
    const bool ok = ReadLevelFile(source, file, error);
    stream.Close();
    return ok;
}

std::vector<std::uint8_t> WriteLevelFile(const LevelFile& file) {
    std::vector<std::uint8_t> out;
    // The reserve is only an estimate, and the vector grows as needed.
    out.reserve(64 + file.heights.size() + file.cellFlags.size() + file.objects.size() * 16);
    PutText(out, file.header);
    PutU16(out, static_cast<std::uint16_t>(file.width));
    PutU16(out, static_cast<std::uint16_t>(file.height));
    PutU8(out, file.reserved);
    // The length field and the bytes are written unchanged. The file reads back only when
    // file.extra holds ExtraBlockBytes(extraLength, width, height) bytes.
    PutU32(out, static_cast<std::uint32_t>(file.extraLength));
    out.insert(out.end(), file.extra.begin(), file.extra.end());
    PutU32(out, static_cast<std::uint32_t>(file.startX));
    PutU32(out, static_cast<std::uint32_t>(file.startZ));
    for (std::int8_t h : file.heights) {
        PutU8(out, static_cast<std::uint8_t>(h));
    }
    out.insert(out.end(), file.cellFlags.begin(), file.cellFlags.end());
    // The reader reads as many records as this field says, so it must equal objects.size() for the
    // records to read back.
    PutU32(out, static_cast<std::uint32_t>(file.objectCount));
    for (const LevelObjectRecord& record : file.objects) {
        PutU8(out, record.type);
        PutU16(out, static_cast<std::uint16_t>(record.x));
        PutU16(out, static_cast<std::uint16_t>(record.z));
        PutU8(out, record.variant);
        PutU8(out, record.shapeType);
        PutText(out, record.kind);
        // Each record's extra length comes from the size of its byte vector, so it always matches
        // the bytes that follow.
        PutU32(out, static_cast<std::uint32_t>(record.extra.size()));
        out.insert(out.end(), record.extra.begin(), record.extra.end());
    }
    PutU32(out, file.trailer);
    return out;
}

LevelFile MakeFlatLevelFile(std::int16_t width, std::int16_t height) {
    LevelFile file;
    file.header = "Kestrabol level";
    file.width = width;
    file.height = height;
    // Cells are 32 world units wide (LevelGrid's CellOf multiplies by 1/32), so width * 16 is the
    // middle: width 4 gives x 64, which is cell 2.
    file.startX = width * 16;
    file.startZ = height * 16;
    file.heights.assign(static_cast<std::size_t>(width + 1) * static_cast<std::size_t>(height + 1), 0);
    // Flag 1 marks every cell as ground, and all heights are 0. objectCount stays 0, so the
    // written file holds no records.
    file.cellFlags.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 1);
    return file;
}
