#pragma once
// The level file ("levels\" + name + ".lvl"): big-endian, read strictly in this order, without
// padding, magic number or version:
//
//   header          string (u16 length, bytes; cut at the first zero byte)   not used
//   width, height   i16, i16     cells along x and z (1..1024)
//   reserved        u8           not used
//   extra length n  i32          then the extra block, not used: when n >= 16, 16 bytes and
//                                n -= 16; then when n > 0, 2 bytes a cell and n -= 2 * cells;
//                                then n more bytes while n > 0
//   start x, z      i32, i32     the player's start point (world units)
//   heights         (width+1) * (height+1) signed bytes, index (width+1) * z + x
//   cell flags      width * height bytes, index width * z + x; not 0: ground
//   object count m  i32          (0 or less: none)
//   m records       type u8 (editorID), x i16, z i16, variant u8, shape type u8,
//                   kind text string (not used), extra length k i32, k bytes (not used)
//   trailer         u32          not used
//
// The reader checks every read against the bytes that remain, so a short or damaged file is
// refused with a reason before anything is allocated for it; nothing is read past the end.
// Level::Load and the level compiler's --info share it; the writer is shared by the compiler and
// the tests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One object record.
struct LevelObjectRecord {
    std::uint8_t type = 0;
    std::int16_t x = 0;
    std::int16_t z = 0;
    std::uint8_t variant = 0;
    std::uint8_t shapeType = 0;
    std::string kind;
    // Bytes of the record's extra block (kept so a written file can carry one; never used).
    std::vector<std::uint8_t> extra;
};

struct LevelFile {
    static constexpr std::int32_t kMaxCells = 1024;

    std::string header;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::uint8_t reserved = 0;
    // The extra block's length field and bytes (never used by the game).
    std::int32_t extraLength = 0;
    std::vector<std::uint8_t> extra;
    std::int32_t startX = 0;
    std::int32_t startZ = 0;
    std::vector<std::int8_t> heights;
    std::vector<std::uint8_t> cellFlags;
    // The count field as written; the records that follow it.
    std::int32_t objectCount = 0;
    std::vector<LevelObjectRecord> objects;
    std::uint32_t trailer = 0;
};

// A source of the file's bytes: a file on disk or a block in memory.
class LevelFileSource {
public:
    virtual ~LevelFileSource() = default;
    // Exactly `count` bytes into `buffer` (null: skipped); false when fewer remain.
    virtual bool Read(void* buffer, std::size_t count) = 0;
    virtual std::uint64_t Remaining() const = 0;
};

class MemoryLevelSource : public LevelFileSource {
public:
    MemoryLevelSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Read(void* buffer, std::size_t count) override;
    std::uint64_t Remaining() const override { return size_ - at_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Reads a whole level file. False with a reason in `error` for a file it refuses.
bool ReadLevelFile(LevelFileSource& source, LevelFile& file, std::string& error);
bool ReadLevelFile(const std::uint8_t* data, std::size_t size, LevelFile& file, std::string& error);
// Opens the file through the file layer's stream ('\' as the separator; the stream traces a file
// it cannot open: "can't open file: ..."); false with a reason when it cannot be opened or read.
bool ReadLevelFile(const std::string& path, LevelFile& file, std::string& error);

// The bytes of a level file. heights and cellFlags are written as they are (the caller sizes
// them (width+1)*(height+1) and width*height); objectCount is written as given, followed by
// every record of `objects`.
std::vector<std::uint8_t> WriteLevelFile(const LevelFile& file);
// A flat level of width x height ground cells, start point in the middle, no objects.
LevelFile MakeFlatLevelFile(std::int16_t width, std::int16_t height);
// The number of bytes the extra block takes for this length field and size (what the reader
// skips); -1 when it does not fit in 63 bits.
std::int64_t ExtraBlockBytes(std::int32_t length, std::int32_t width, std::int32_t height);
