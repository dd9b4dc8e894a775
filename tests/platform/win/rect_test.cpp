// The rectangle helpers the controls lay themselves out with.

#include "platform/win/rect.h"

#include <gtest/gtest.h>

namespace {

// EqualRect gives a BOOL, and comparing it with FALSE turns it into a bool for EXPECT_TRUE.
bool Same(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != FALSE;
}

// Rectangles are half-open: {10, 20, 30, 40} holds x from 10 to 29 and y from 20 to 39.
TEST(Rect, PointInsideIncludesLeftTopExcludesRightBottom) {
    const RECT r{10, 20, 30, 40};
    struct {
        POINT p;
        BOOL inside;
    } const cases[] = {
        {{10, 20}, TRUE}, {{29, 39}, TRUE}, {{30, 25}, FALSE}, {{15, 40}, FALSE}, {{9, 25}, FALSE}};
    for (const auto& c : cases) {
        EXPECT_EQ(PtInRect(&r, c.p), c.inside) << c.p.x << "," << c.p.y;
    }
}

// Rectangles that only touch at x = 10 share no pixel. The call therefore fails and zeroes out,
// overwriting the {1, 2, 3, 4} put there first.
TEST(Rect, IntersectionOfDisjointOrEmptyRectanglesIsZero) {
    RECT out{1, 2, 3, 4};
    const RECT a{0, 0, 10, 10};
    const RECT touching{10, 0, 20, 10};
    EXPECT_FALSE(IntersectRect(&out, &a, &touching));
    EXPECT_TRUE(Same(out, {0, 0, 0, 0}));
    const RECT overlap{5, -5, 15, 5};
    EXPECT_TRUE(IntersectRect(&out, &a, &overlap));
    EXPECT_TRUE(Same(out, {5, 0, 10, 5}));
}

// A negative amount moves each edge inward, so 0 becomes 4 and 100 becomes 96.
TEST(Rect, InflateWithANegativeAmountInsets) {
    RECT r{0, 0, 100, 50};
    InflateRect(&r, -4, -2);
    EXPECT_TRUE(Same(r, {4, 2, 96, 48}));
    OffsetRect(&r, 10, -2);
    EXPECT_TRUE(Same(r, {14, 0, 106, 46}));
}

TEST(Rect, UnionIgnoresAnEmptyRectangle) {
    RECT out{};
    const RECT a{5, 5, 6, 6};
    // With left equal to right this rectangle has no area, so the union is a alone.
    const RECT empty{100, 100, 100, 200};
    EXPECT_TRUE(UnionRect(&out, &a, &empty));
    EXPECT_TRUE(Same(out, a));
}

} // namespace
