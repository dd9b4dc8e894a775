// A fixed-size picture fitted into areas of other sizes, and positions mapped both ways.

#include "platform/win/letterbox.h"

#include <gtest/gtest.h>

namespace {

// One fit: the area and picture sizes, and the rectangle the picture must cover in the area, with
// right and bottom exclusive.
struct FitCase {
    int areaWidth, areaHeight, pictureWidth, pictureHeight;
    RECT shown;
};

// The picture is scaled by the smaller of the width and height ratios and then centred. For 1280 ×
// 1024 the ratios are 1.25 and 1.333, so 1.25 makes the picture 1280 × 960 and leaves (1024 − 960)
// / 2 = 32 rows above. For 1920 × 1080 the scale 1.40625 gives 1440 columns and 240 at each side.
// An area of zero still yields a 1 × 1 rectangle.
TEST(Letterbox, PictureIsScaledToFitWithItsAspectAndCentred) {
    const FitCase cases[] = {
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},     // the same size
        {1280, 1024, 1024, 768, {0, 32, 1280, 992}},   // 5:4: bars above and below
        {1920, 1080, 1024, 768, {240, 0, 1680, 1080}}, // 16:9: bars at the sides
        {2048, 1536, 1024, 768, {0, 0, 2048, 1536}},   // twice the size, no bars
        {800, 600, 1024, 768, {0, 0, 800, 600}},       // smaller: scaled down
        {1366, 768, 1024, 768, {171, 0, 1195, 768}},   // odd margin: the extra pixel on the right
        {1000, 1000, 1024, 768, {0, 125, 1000, 875}},  // 750 rows after rounding
        {0, 0, 1024, 768, {0, 0, 1, 1}},               // no area at all
    };
    for (const FitCase& c : cases) {
        const RECT shown =
            platform::Letterbox(c.areaWidth, c.areaHeight, c.pictureWidth, c.pictureHeight).Shown();
        EXPECT_EQ(shown.left, c.shown.left) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(shown.top, c.shown.top) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(shown.right, c.shown.right) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(shown.bottom, c.shown.bottom) << c.areaWidth << "x" << c.areaHeight;
    }
}

// Only scales of 1 or more are walked, where each picture pixel gets an area pixel of its own.
// Using x % pictureHeight as y makes the walk move along the rows as well as the columns.
TEST(Letterbox, EveryPicturePixelComesBackFromTheAreaPixelItIsShownAt) {
    for (const FitCase& c : {FitCase{1280, 1024, 1024, 768, {}}, FitCase{1920, 1080, 1024, 768, {}},
                             FitCase{1024, 768, 1024, 768, {}}, FitCase{1366, 768, 1024, 768, {}}}) {
        const platform::Letterbox box(c.areaWidth, c.areaHeight, c.pictureWidth, c.pictureHeight);
        int wrong = 0;
        for (LONG x = 0; x < c.pictureWidth; ++x) {
            const POINT back = box.ToPicture(box.ToArea(POINT{x, x % c.pictureHeight}));
            wrong += back.x != x || back.y != x % c.pictureHeight;
        }
        EXPECT_EQ(wrong, 0) << c.areaWidth << "x" << c.areaHeight;
    }
}

TEST(Letterbox, BarsAndBeyondGiveThePicturesEdgeAndRectanglesScale) {
    const platform::Letterbox box(1280, 1024, 1024, 768); // picture on rows 32..991, 1.25 times
    // Area (640, 512) maps to (640 / 1.25, (512 − 32) / 1.25) = (512, 384). Points in the bars or
    // outside the area, such as (−50, 5000), are clamped to the nearest picture edge.
    const POINT corners[][2] = {
        {{0, 0}, {0, 0}},  {{1279, 31}, {1023, 0}},    {{640, 1023}, {512, 767}}, {{-50, 5000}, {0, 767}},
        {{0, 32}, {0, 0}}, {{1279, 991}, {1023, 767}}, {{640, 512}, {512, 384}},
    };
    for (const auto& c : corners) {
        const POINT picture = box.ToPicture(c[0]);
        EXPECT_EQ(picture.x, c[1].x) << c[0].x << "," << c[0].y;
        EXPECT_EQ(picture.y, c[1].y) << c[0].x << "," << c[0].y;
    }
    // ToArea clamps the same way, taking (2000, −3) to the last column and the first picture row.
    const POINT beyond = box.ToArea(POINT{2000, -3});
    EXPECT_EQ(beyond.x, 1279);
    EXPECT_EQ(beyond.y, 32);
    // Each edge is scaled by 1.25 and the vertical ones are shifted by the 32-row bar, so {0, 0,
    // 512, 384} becomes {0, 32, 640, 512}.
    const RECT half = box.ToArea(RECT{0, 0, 512, 384});
    EXPECT_EQ(half.left, 0);
    EXPECT_EQ(half.top, 32);
    EXPECT_EQ(half.right, 640);
    EXPECT_EQ(half.bottom, 512);
}

} // namespace
