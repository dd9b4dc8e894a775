/*
 * Checks small core helpers against fixed values: the ordering GuidLess gives and a map keyed by
 * it, CRC-32 over strings and buffers including the faster paths for long buffers, tagged
 * allocations released with free, and UTF-8/UTF-16 conversion both ways.
 */
#include "core/alloc_tagged.h"
#include "core/crc32.h"
#include "core/fourcc.h"
#include "core/guid.h"
#include "core/wide_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

using namespace core;

TEST(Guid, LessComparesWordThreeFirst) {
    const Guid low{{0, 0, 0, 1}};
    const Guid high{{1, 0, 0, 0}};
    EXPECT_TRUE(GuidLess(high, low));
    EXPECT_FALSE(GuidLess(low, high));
    EXPECT_FALSE(GuidLess(low, low));
    EXPECT_TRUE(GuidLess(kNullGuid, high));
    EXPECT_TRUE(GuidLess(Guid{{0xFFFFFFFFu, 0, 0, 0}}, Guid{{0, 1, 0, 0}})); // unsigned, word 1 decides
    // Keyed by GuidLessFn, the map orders by word 3 first, so the null GUID comes first and low,
    // the only key with word 3 set, comes last.
    std::map<Guid, int, GuidLessFn> m{{low, 1}, {high, 2}, {kNullGuid, 0}};
    EXPECT_EQ(m.begin()->second, 0);
    EXPECT_EQ(m.rbegin()->second, 1);
}

TEST(Crc32, KnownValues) {
    struct Case {
        const char* text;
        std::uint32_t crc;
    } cases[] = {{"", 0u},
                 {"abc", 0x352441C2u},
                 {"123456789", 0xCBF43926u},
                 {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
    // Crc32String and Crc32Buffer over the same bytes must agree, and the empty string gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(Crc32String(c.text), c.crc) << c.text;
        EXPECT_EQ(Crc32Buffer(c.text, std::strlen(c.text)), c.crc) << c.text;
    }
    EXPECT_NE(Crc32String("Main"), Crc32String("main"));
}

// Long buffers take faster paths than a byte at a time; every length and alignment around their
// steps must give what the bitwise definition gives.
TEST(Crc32, LongBuffersMatchTheBitwiseDefinition) {
    // The 16 spare bytes let every length be read at offsets up to 3 without running past the end.
    std::vector<unsigned char> bytes(70000 + 16);
    std::uint32_t seed = 1;
    for (unsigned char& b : bytes) {
        // A fixed linear congruential sequence makes the bytes the same on every run; the top byte
        // is kept because the low bits of such a sequence repeat quickly.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(seed >> 24);
    }
    auto bitwise = [](const unsigned char* p, std::size_t n) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
        }
        return c ^ 0xFFFFFFFFu;
    };
    // Lengths sit just below, at and just above 8, 64, 80 and 128, plus some longer ones, and
    // offsets 1 and 3 misalign the start.
    for (std::size_t length : {7u, 8u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 1000u, 4109u, 70000u}) {
        for (std::size_t offset : {0u, 1u, 3u}) {
            EXPECT_EQ(Crc32Buffer(bytes.data() + offset, length), bitwise(bytes.data() + offset, length))
                << length << " bytes at " << offset;
        }
    }
}

TEST(AllocTagged, BlocksAreOrdinaryHeap) {
    void* p = AllocTagged(16, FourCC("AST"), FourCC("cmpr"), 0);
    ASSERT_NE(p, nullptr);
    p = ReallocTagged(p, 64, FourCC("AST"), 0, 0);
    ASSERT_NE(p, nullptr);
    // The blocks go back with std::free, so they must come from the C heap, also after
    // ReallocTagged grows one from 16 to 64 bytes.
    std::free(p);
    char* s = StrDupTagged("level");
    EXPECT_STREQ(s, "level");
    std::free(s);
}

TEST(WideText, RoundTripsUtf8AndUtf16) {
    struct Case {
        const char* narrow;
        std::u16string wide;
    } cases[] = {
        {"", u""},
        {"Kestrabol", u"Kestrabol"},
        {"K\xC3\xA4se", u"K\u00E4se"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // outside the BMP: a surrogate pair
    };
    for (const auto& c : cases) {
        // A length of -1 reads up to the terminating zero.
        EXPECT_EQ(ToWide(c.narrow, -1), c.wide) << c.narrow;
        EXPECT_EQ(ToNarrow(c.wide.c_str(), -1), c.narrow) << c.narrow;
        EXPECT_EQ(StringToWide(c.narrow), c.wide);
    }
    // A positive length counts code units, so 3 bytes give abc and 2 UTF-16 units give ab.
    EXPECT_EQ(ToWide("abcdef", 3), u"abc");
    EXPECT_EQ(ToNarrow(u"abcdef", 2), "ab");
    EXPECT_EQ(ToWide("\xFF", -1), u"\uFFFD"); // ill-formed input is replaced, not reported
}
