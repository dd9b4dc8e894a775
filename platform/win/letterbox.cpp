/*
 * Fits a picture into an area at its own aspect ratio, centred, with widths and heights below 1
 * raised to 1. Points map both ways by pixel centres and are clamped into the box or picture;
 * rectangle edges map from picture to area by rounding to the nearest area pixel boundary.
 */
#include "platform/win/letterbox.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// The pixel of a scaled line of `to` pixels whose centre lies under pixel `at` of a line of
// `from` pixels.
LONG Scaled(LONG at, int from, int to) {
    // Positions are doubled so the pixel centre at + 0.5 stays an integer: pixel 3 of 640 scaled
    // to 1280 gives 7 × 1280 / 1280 = 7, and pixel 7 of 1280 back to 640 gives 15 × 640 / 2560 =
    // 3.
    const std::int64_t centre2 = 2 * static_cast<std::int64_t>(at) + 1;
    return static_cast<LONG>(centre2 * to / (2 * static_cast<std::int64_t>(from)));
}

LONG Clamp(LONG value, int size) {
    // Points outside the box or picture land on its edge pixels.
    return std::clamp<LONG>(value, 0, size - 1);
}

} // namespace

Letterbox::Letterbox(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight)
    : pictureWidth_(std::max(pictureWidth, 1)), pictureHeight_(std::max(pictureHeight, 1)) {
    const std::int64_t aw = std::max(areaWidth, 1);
    const std::int64_t ah = std::max(areaHeight, 1);
    // The side that fills the area first decides the scale; the other is rounded to the nearest.
    if (aw * pictureHeight_ <= ah * pictureWidth_) {
        width_ = static_cast<int>(aw);
        height_ = static_cast<int>((2 * aw * pictureHeight_ + pictureWidth_) / (2 * pictureWidth_));
    } else {
        height_ = static_cast<int>(ah);
        // That example gives a width of (1536000 + 480) / 960 = 1600, so left_ is 160 and top_ 0.
        width_ = static_cast<int>((2 * ah * pictureWidth_ + pictureHeight_) / (2 * pictureHeight_));
    }
    width_ = std::max(width_, 1);
    height_ = std::max(height_, 1);
    left_ = static_cast<int>((aw - width_) / 2);
    top_ = static_cast<int>((ah - height_) / 2);
}

POINT Letterbox::ToPicture(POINT area) const {
    const LONG x = Clamp(area.x - left_, width_);
    const LONG y = Clamp(area.y - top_, height_);
    return {Scaled(x, width_, pictureWidth_), Scaled(y, height_, pictureHeight_)};
}

POINT Letterbox::ToArea(POINT picture) const {
    const LONG x = Clamp(picture.x, pictureWidth_);
    const LONG y = Clamp(picture.y, pictureHeight_);
    return {left_ + Scaled(x, pictureWidth_, width_), top_ + Scaled(y, pictureHeight_, height_)};
}

RECT Letterbox::ToArea(const RECT& picture) const {
    // Rectangle sides lie between pixels, so they go through EdgeX and EdgeY, not through pixel
    // centres.
    return {EdgeX(picture.left), EdgeY(picture.top), EdgeX(picture.right), EdgeY(picture.bottom)};
}

int Letterbox::EdgeX(LONG x) const {
    const std::int64_t at = std::clamp<LONG>(x, 0, pictureWidth_);
    // Edges clamp to 0 to pictureWidth_ inclusive; in the example, x = 640 gives 160 + 2048640 /
    // 1280 = 1760.
    return left_ + static_cast<int>((2 * at * width_ + pictureWidth_) / (2 * pictureWidth_));
}

int Letterbox::EdgeY(LONG y) const {
    const std::int64_t at = std::clamp<LONG>(y, 0, pictureHeight_);
    return top_ + static_cast<int>((2 * at * height_ + pictureHeight_) / (2 * pictureHeight_));
}

} // namespace platform
