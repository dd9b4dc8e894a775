// Sprite-sheet cells, frame wrapping and the animation clock.

#include "render/sprite_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using renderengine::render::AdvanceAnimation;
using renderengine::render::FrameCellSize;
using renderengine::render::FrameSourceRect;
using renderengine::render::WrapFrameIndex;

struct WrapCase {
    int columns, rows, index;
    bool hasGrid;
    int expected;
};

TEST(SpriteFrames, WrapTable) {
    const WrapCase cases[] = {
        {4, 2, 8, true, 0},          // one past the end wraps to the start
        {4, 2, -1, true, 7},         // negative indices count from the end
        {4, 2, 5, true, 5},          //
        {4, 2, -17, true, 7},        // several sheets back
        {4, 2, 2000000001, true, 1}, // far ahead without stepping
        {1, 1, 7, true, 0},          // a 1 × 1 sheet always shows its cell
        {1, 1, -3, true, 0},         //
        {0, 2, 3, false, 0},         // no grid
        {3, 0, 3, false, 0},         //
        {-2, 3, 1, false, 0},        // a negative count is no grid, not an endless loop
        {2, -5, -1, false, 0},       //
    };
    for (const WrapCase& c : cases) {
        int wrapped = -99;
        EXPECT_EQ(WrapFrameIndex(c.index, c.columns, c.rows, &wrapped), c.hasGrid)
            << c.columns << "x" << c.rows << " index " << c.index;
        if (c.hasGrid) {
            EXPECT_EQ(wrapped, c.expected) << c.columns << "x" << c.rows << " index " << c.index;
        } else {
            EXPECT_EQ(wrapped, -99);
        }
    }
}

TEST(SpriteFrames, CellsAndSourceRectangles) {
    // A 4 × 2 sheet of 128 × 64: cells of 32 × 32; frame 5 is column 1, row 1.
    const auto cell = FrameCellSize(128, 64, 4, 2);
    EXPECT_EQ(cell.width, 32);
    EXPECT_EQ(cell.height, 32);
    const RECT r = FrameSourceRect(5, 4, cell);
    EXPECT_EQ(r.left, 32);
    EXPECT_EQ(r.top, 32);
    EXPECT_EQ(r.right, 64);
    EXPECT_EQ(r.bottom, 64);
    // Integer division leaves the remainder texels out.
    const auto odd = FrameCellSize(100, 50, 3, 4);
    EXPECT_EQ(odd.width, 33);
    EXPECT_EQ(odd.height, 12);
    // Without a grid the frame is the whole texture.
    for (int bad : {0, -1}) {
        const auto whole = FrameCellSize(100, 50, bad, 2);
        EXPECT_EQ(whole.width, 100);
        EXPECT_EQ(whole.height, 50);
    }
}

TEST(SpriteFrames, AnimationSteps) {
    struct Step {
        double dt;
        float time;
        int frame;
    };
    // A 2 × 1 sheet: a cycle of 60 ms; past it the time restarts at 0, the overshoot dropped.
    const std::vector<Step> steps = {
        {0.016, 16.0f, 1}, {0.016, 32.0f, 1}, {0.016, 48.0f, 2}, {0.016, 0.0f, 0}, {0.010, 10.0f, 0},
    };
    float time = 0.0f;
    for (const Step& s : steps) {
        EXPECT_EQ(AdvanceAnimation(&time, 2, 1, s.dt), s.frame);
        EXPECT_FLOAT_EQ(time, s.time);
    }
}

TEST(SpriteFrames, SheetsThatDoNotAnimate) {
    for (auto [columns, rows] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, -1}}) {
        float time = 5.0f;
        EXPECT_EQ(AdvanceAnimation(&time, columns, rows, 0.5), -1);
        EXPECT_EQ(time, 5.0f);
    }
    // A 1 × 1 sheet has a cycle of 30 ms and does animate (its one cell).
    float time = 0.0f;
    EXPECT_GE(AdvanceAnimation(&time, 1, 1, 0.02), 0);
    EXPECT_FLOAT_EQ(time, 20.0f);
}

} // namespace
