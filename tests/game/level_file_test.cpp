// The level file: what the shared writer writes the reader reads back, the extra block's
// skipping rule, and files the reader refuses (short, negative or oversized counts) without
// reading past the end or allocating for counts that cannot fit.

#include "game/level_file.h"
#include "level_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using gametest::Object;

std::string ReadError(const std::vector<std::uint8_t>& bytes) {
    LevelFile file;
    std::string error;
    EXPECT_FALSE(ReadLevelFile(bytes.data(), bytes.size(), file, error));
    return error;
}

// Offsets of the fields of a file with an empty header and no extra block.
constexpr std::size_t kWidthAt = 2;
constexpr std::size_t kExtraAt = 7;

void PutBE32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

LevelFile SmallFile() {
    LevelFile file = MakeFlatLevelFile(3, 2);
    file.header.clear();
    file.startX = 40;
    file.startZ = -7;
    for (std::size_t i = 0; i < file.heights.size(); ++i) {
        file.heights[i] = static_cast<std::int8_t>(static_cast<int>(i) * 23 - 60);
    }
    file.cellFlags = {1, 0, 7, 0, 1, 255};
    file.objects = {Object(13, 16, 48, 2, 1), Object(200, -5, 300, 255, 9)};
    file.objects[1].extra = {9, 8, 7};
    file.objectCount = 2;
    file.trailer = 0xDEADBEEF;
    return file;
}

TEST(LevelFile, WhatTheWriterWritesTheReaderReadsBack) {
    const LevelFile written = SmallFile();
    const std::vector<std::uint8_t> bytes = WriteLevelFile(written);
    LevelFile read;
    std::string error;
    ASSERT_TRUE(ReadLevelFile(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.startX, 40);
    EXPECT_EQ(read.startZ, -7);
    EXPECT_EQ(read.heights, written.heights);
    EXPECT_EQ(read.cellFlags, written.cellFlags);
    ASSERT_EQ(read.objects.size(), 2u);
    EXPECT_EQ(read.objects[1].type, 200);
    EXPECT_EQ(read.objects[1].x, -5);
    EXPECT_EQ(read.objects[1].z, 300);
    EXPECT_EQ(read.objects[1].variant, 255);
    EXPECT_EQ(read.objects[1].shapeType, 9);
    EXPECT_EQ(read.objects[1].kind, "test");
    EXPECT_EQ(read.objects[1].extra.size(), 3u);
    EXPECT_EQ(read.trailer, 0xDEADBEEFu);
}

TEST(LevelFile, TheExtraBlockConsumesWhatItsLengthSays) {
    // A 3 x 2 level: 2 x width x height = 12.
    struct Case {
        std::int32_t length;
        std::int64_t consumed;
    };
    const Case cases[] = {{0, 0}, {-5, 0}, {16, 16}, {5, 12}, {14, 14}, {20, 28}, {40, 40}, {17, 28}};
    for (const Case& c : cases) {
        EXPECT_EQ(ExtraBlockBytes(c.length, 3, 2), c.consumed) << c.length;
        LevelFile file = SmallFile();
        file.extraLength = c.length;
        file.extra.assign(static_cast<std::size_t>(c.consumed), 0xAB);
        const std::vector<std::uint8_t> bytes = WriteLevelFile(file);
        LevelFile read;
        std::string error;
        ASSERT_TRUE(ReadLevelFile(bytes.data(), bytes.size(), read, error)) << c.length << ": " << error;
        EXPECT_EQ(read.startX, 40) << c.length;
        EXPECT_EQ(read.objects.size(), 2u) << c.length;
    }
}

TEST(LevelFile, ANegativeObjectCountReadsNoRecords) {
    LevelFile file = SmallFile();
    file.objects.clear();
    file.objectCount = -3;
    const std::vector<std::uint8_t> bytes = WriteLevelFile(file);
    LevelFile read;
    std::string error;
    ASSERT_TRUE(ReadLevelFile(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_TRUE(read.objects.empty());
}

TEST(LevelFile, EveryShortenedFileIsRefused) {
    const std::vector<std::uint8_t> bytes = WriteLevelFile(SmallFile());
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(ReadError(cut).empty()) << size;
    }
}

TEST(LevelFile, SizesAndCountsThatCannotBeAreRefused) {
    const std::vector<std::uint8_t> good = WriteLevelFile(SmallFile());
    // The object count sits after the header, sizes, extra block, start, heights (12) and flags (6).
    const std::size_t countAt = kExtraAt + 4 + 8 + 12 + 6;
    // The first record's kind text length sits 7 bytes into it.
    const std::size_t kindAt = countAt + 4 + 7;
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool word; // 32-bit, else the 16-bit width
        const char* reason;
    };
    const Case cases[] = {
        {"width 0", kWidthAt, 0, false, "outside 1..1024"},
        {"width -1", kWidthAt, 0xFFFF, false, "outside 1..1024"},
        {"width 1025", kWidthAt, 1025, false, "outside 1..1024"},
        {"huge extra block", kExtraAt, 0x7FFFFFFF, true, "extra block"},
        {"huge object count", countAt, 0x7FFFFFFF, true, "object records"},
        {"kind text past the end", kindAt, 0xFFFF0000, true, "object records"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        if (c.word) {
            PutBE32(bytes, c.at, c.value);
        } else {
            bytes[c.at] = static_cast<std::uint8_t>(c.value >> 8);
            bytes[c.at + 1] = static_cast<std::uint8_t>(c.value);
        }
        EXPECT_NE(ReadError(bytes).find(c.reason), std::string::npos) << c.what << ": " << ReadError(bytes);
    }
}

TEST(LevelFile, ARecordExtraLengthPastTheEndIsRefused) {
    LevelFile file = SmallFile();
    std::vector<std::uint8_t> bytes = WriteLevelFile(file);
    // The second record's extra length is the last field before its 3 bytes and the trailer.
    PutBE32(bytes, bytes.size() - 4 - 3 - 4, 0x40000000);
    EXPECT_NE(ReadError(bytes).find("extra block"), std::string::npos);
}

} // namespace
