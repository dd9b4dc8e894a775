#include "core/alloc_tagged.h"
#include "core/crc32.h"
#include "core/fourcc.h"
#include "core/guid.h"
#include "core/wide_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

using namespace core;

TEST(Guid, LessComparesWordThreeFirst) {
    const Guid low{{0, 0, 0, 1}};
    const Guid high{{1, 0, 0, 0}};
    EXPECT_TRUE(GuidLess(high, low));
    EXPECT_FALSE(GuidLess(low, high));
    EXPECT_FALSE(GuidLess(low, low));
    EXPECT_TRUE(GuidLess(kNullGuid, high));
    EXPECT_TRUE(GuidLess(Guid{{0xFFFFFFFFu, 0, 0, 0}}, Guid{{0, 1, 0, 0}})); // unsigned, word 1 decides
    std::map<Guid, int, GuidLessFn> m{{low, 1}, {high, 2}, {kNullGuid, 0}};
    EXPECT_EQ(m.begin()->second, 0);
    EXPECT_EQ(m.rbegin()->second, 1);
}

TEST(Crc32, KnownValues) {
    struct Case {
        const char* text;
        std::uint32_t crc;
    } cases[] = {{"", 0u}, {"abc", 0x352441C2u}, {"123456789", 0xCBF43926u}};
    for (const auto& c : cases) {
        EXPECT_EQ(Crc32String(c.text), c.crc) << c.text;
        EXPECT_EQ(Crc32Buffer(c.text, std::strlen(c.text)), c.crc) << c.text;
    }
    EXPECT_NE(Crc32String("Main"), Crc32String("main"));
}

TEST(AllocTagged, BlocksAreOrdinaryHeap) {
    void* p = AllocTagged(16, FourCC("AST"), FourCC("cmpr"), 0);
    ASSERT_NE(p, nullptr);
    p = ReallocTagged(p, 64, FourCC("AST"), 0, 0);
    ASSERT_NE(p, nullptr);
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
        EXPECT_EQ(ToWide(c.narrow, -1), c.wide) << c.narrow;
        EXPECT_EQ(ToNarrow(c.wide.c_str(), -1), c.narrow) << c.narrow;
        EXPECT_EQ(StringToWide(c.narrow), c.wide);
    }
    EXPECT_EQ(ToWide("abcdef", 3), u"abc");
    EXPECT_EQ(ToNarrow(u"abcdef", 2), "ab");
    EXPECT_EQ(ToWide("\xFF", -1), u"\uFFFD"); // ill-formed input is replaced, not reported
}
