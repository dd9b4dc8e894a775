// Sample entries: the header's count must fit the bytes that follow it.

#include <gtest/gtest.h>

#include <vector>

#include "sound/sample_entry.h"

namespace {

// One parse case: rate, format and count are written little-endian at offsets 0, 4 and 8, pcmBytes
// bytes follow the header, and ok says whether ParseSampleEntry must accept the entry.
struct EntryCase {
    const char* name;
    std::uint32_t rate;
    std::uint32_t format;
    std::uint32_t count;
    std::size_t pcmBytes;
    bool ok;
};

class SampleEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(SampleEntryTest, AcceptsOnlyCountsThatFit) {
    const EntryCase& c = GetParam();
    std::vector<std::uint8_t> data(sound::kSampleHeaderBytes + c.pcmBytes);
    sound::WriteLe32(data.data(), c.rate);
    sound::WriteLe32(data.data() + 4, c.format);
    sound::WriteLe32(data.data() + 8, c.count);
    sound::SampleEntryView view;
    EXPECT_EQ(sound::ParseSampleEntry(data.data(), data.size(), &view), c.ok);
    if (c.ok) {
        // Format 1 takes two bytes per sample and the other accepted format one, so the view
        // covers count times that width. Bytes past it stay outside the view: in
        // sixteen_bit_spare_bytes, 100 samples give 200 of the 203 bytes.
        EXPECT_EQ(view.pcmBytes, c.count * (c.format == 1 ? 2u : 1u));
        EXPECT_EQ(view.pcm, data.data() + sound::kSampleHeaderBytes);
    }
}

// count_overflowing_32_bits: 0x80000001 sixteen-bit samples need 0x100000002 bytes, which wraps to
// 2 in 32-bit arithmetic and would fit the 4 bytes present, yet the parse must refuse it.
INSTANTIATE_TEST_SUITE_P(Entries, SampleEntryTest,
                         ::testing::Values(EntryCase{"eight_bit_exact", 22050, 0, 100, 100, true},
                                           EntryCase{"sixteen_bit_exact", 22050, 1, 100, 200, true},
                                           EntryCase{"sixteen_bit_spare_bytes", 22050, 1, 100, 203, true},
                                           EntryCase{"eight_bit_count_too_big", 22050, 0, 101, 100, false},
                                           EntryCase{"sixteen_bit_odd_short", 22050, 1, 100, 199, false},
                                           EntryCase{"count_overflowing_32_bits", 22050, 1, 0x80000001u, 4,
                                                     false},
                                           EntryCase{"unknown_format", 22050, 2, 10, 40, false},
                                           EntryCase{"zero_rate", 0, 0, 10, 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SampleEntryHeaderTest, ShortHeaderIsRefused) {
    // Eleven bytes are one short of the three 32-bit header fields. A null pointer is refused even
    // with a size of 100.
    const std::uint8_t data[11] = {};
    sound::SampleEntryView view;
    EXPECT_FALSE(sound::ParseSampleEntry(data, sizeof data, &view));
    EXPECT_FALSE(sound::ParseSampleEntry(nullptr, 100, &view));
}

} // namespace
