/*
 * Checks BinaryReadMemory's rules for position and error state, then short reads, multi-byte
 * values and the fast reader. A table of reader cases runs through one parameterized test. Each
 * case runs its lambda on a fresh reader over the same five bytes and gives the position and error
 * text it expects. A null expected error means HasError must be false and GetError must return
 * null. The remaining tests trace exact byte values through single reads.
 */
#include "core/binary_read_memory.h"
#include "core/binary_read_memory_fast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using core::stream::BinaryReadMemory;

// Five bytes, so any read or skip that goes past 5 runs off the end.
const unsigned char kBytes[] = {1, 2, 3, 4, 5};

struct ReaderCase {
    const char* name;
    std::function<void(BinaryReadMemory&)> run;
    // Where the reader's position must stand after run; a failed read or skip is expected to stop
    // at the end, not past it.
    std::size_t position;
    const char* error; // null: none
};

class BinaryReadMemoryTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(BinaryReadMemoryTest, KeepsTheFirstError) {
    BinaryReadMemory in(kBytes, sizeof kBytes);
    GetParam().run(in);
    EXPECT_EQ(in.Position(), GetParam().position);
    if (GetParam().error == nullptr) {
        EXPECT_FALSE(in.HasError());
        EXPECT_EQ(in.GetError(), nullptr);
    } else {
        // ASSERT stops the case here, so the text comparison runs only when an error was recorded.
        ASSERT_TRUE(in.HasError());
        EXPECT_STREQ(in.GetError(), GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reader, BinaryReadMemoryTest,
    ::testing::Values(ReaderCase{"ReadToTheEnd",
                                 [](BinaryReadMemory& in) {
                                     unsigned char b[5];
                                     in.Read(b, 5);
                                 },
                                 5, nullptr},
                      ReaderCase{"ReadPastTheEnd",
                                 [](BinaryReadMemory& in) {
                                     unsigned char b[6];
                                     // Six bytes asked of five: the expected outcome is position 5
                                     // with "Read EOF", so the read takes what it can before
                                     // failing.
                                     in.Read(b, 6);
                                 },
                                 5, "Read EOF"},
                      ReaderCase{"SkipPastTheEnd", [](BinaryReadMemory& in) { in.Skip(9); }, 5, "Read EOF"},
                      ReaderCase{"AnyWrite", [](BinaryReadMemory& in) { in.Write("x", 1); }, 0, "Read EOF"},
                      ReaderCase{"LaterErrorIgnored",
                                 [](BinaryReadMemory& in) {
                                     // Skip(9) records "Read EOF" first; the expectation shows the
                                     // later SetError does not replace it.
                                     in.Skip(9);
                                     in.SetError("later");
                                 },
                                 5, "Read EOF"},
                      ReaderCase{"EarlierErrorKept",
                                 [](BinaryReadMemory& in) {
                                     // An error set before any overrun survives both the failing
                                     // skip and the write, so only the first error is ever kept.
                                     in.SetError("earlier");
                                     in.Skip(9);
                                     in.Write("x", 1);
                                 },
                                 5, "earlier"},
                      ReaderCase{"ReadingGoesOnAfterAnError",
                                 [](BinaryReadMemory& in) {
                                     // The write fails without moving the position. The two-byte
                                     // read still succeeds afterwards and ends at 2, so an error
                                     // does not block reading.
                                     in.Write("x", 1);
                                     unsigned char b[2];
                                     in.Read(b, 2);
                                 },
                                 2, "Read EOF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BinaryReadMemory, ReadPastTheEndFillsWhatItCan) {
    BinaryReadMemory in(kBytes, sizeof kBytes);
    in.Skip(3);
    unsigned char out[4] = {9, 9, 9, 9};
    // From position 3 only the bytes 4 and 5 remain, so Read returns 2 and out[2] and out[3] keep
    // their 9s.
    EXPECT_EQ(in.Read(out, 4), 2u);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{4, 5, 9, 9}));
}

TEST(BinaryReadMemory, ValuesInMemoryOrder) {
    // The expected 0x12345678 means the lowest-addressed byte becomes the least significant one.
    const unsigned char bytes[] = {0x78, 0x56, 0x34, 0x12, 0xAA};
    BinaryReadMemory in(bytes, sizeof bytes);
    std::uint32_t word = 0;
    std::uint16_t cut = 7;
    EXPECT_TRUE(in.ReadValue(word));
    EXPECT_EQ(word, 0x12345678u);
    // Only 0xAA is left for a two-byte value, so ReadValue fails, and the test expects the target
    // set to 0 rather than left at 7.
    EXPECT_FALSE(in.ReadValue(cut));
    EXPECT_EQ(cut, 0u);
    EXPECT_STREQ(in.GetError(), "Read EOF");
}

TEST(BinaryReadMemoryFast, ReadsInOrder) {
    const unsigned char bytes[] = {0x34, 0x12, 7, 0x78, 0x56, 0x34, 0x12};
    // This reader takes begin and end pointers instead of a pointer and a size.
    core::stream::BinaryReadMemoryFast in(bytes, bytes + sizeof bytes);
    // 0x34,0x12 gives 0x1234; Skip(1) passes the 7; the next four bytes give 0x12345678, which
    // leaves nothing remaining.
    EXPECT_EQ(in.Read<std::uint16_t>(), 0x1234u);
    in.Skip(1);
    EXPECT_EQ(in.Read<std::uint32_t>(), 0x12345678u);
    EXPECT_EQ(in.Remaining(), 0u);
}

} // namespace
