/*
 * Sprite-sheet helpers: cell size, index wrapping, the source rectangle of a cell, and a
 * millisecond clock that picks the frame to show.
 */
#include "render/sprite_frames.h"

#include <cmath>

namespace renderengine::render {

namespace {

constexpr int kCellMilliseconds = 30;

bool HasGrid(int columns, int rows) {
    return columns > 0 && rows > 0;
}

} // namespace

FrameSize FrameCellSize(int textureWidth, int textureHeight, int columns, int rows) {
    if (!HasGrid(columns, rows)) {
        return {textureWidth, textureHeight};
    }
    // Integer division drops leftover texels; a 100 x 64 texture cut 3 x 2 gives 33 x 32 cells.
    return {textureWidth / columns, textureHeight / rows};
}

bool WrapFrameIndex(int index, int columns, int rows, int* wrapped) {
    if (!HasGrid(columns, rows)) {
        return false;
    }
    // The product is taken in long long so large grids cannot overflow int. A negative index wraps
    // upward: with 4 cells, -1 % 4 = -1, plus 4 gives 3.
    const long long count = static_cast<long long>(columns) * rows;
    if (count == 1 && index > 0) {
        index = 0;
    }
    long long value = index % count;
    if (value < 0) {
        value += count;
    }
    *wrapped = static_cast<int>(value);
    return true;
}

RECT FrameSourceRect(int index, int columns, FrameSize cell) {
    const int column = columns > 0 ? index % columns : 0;
    const int row = columns > 0 ? index / columns : 0;
    RECT rect;
    rect.left = cell.width * column;
    rect.top = cell.height * row;
    rect.right = rect.left + cell.width;
    rect.bottom = rect.top + cell.height;
    return rect;
}

int AdvanceAnimation(float* timeMs, int columns, int rows, double dt) {
    if (!HasGrid(columns, rows)) {
        return -1;
    }
    // The cycle length is the cell count times 30 ms; a 4 x 2 sheet gives 240 ms. Time past the
    // cycle restarts at 0. The frame is time / 30 rounded to the nearest integer, so 95 ms gives
    // frame 3.
    const long long cycle = static_cast<long long>(columns) * rows * kCellMilliseconds;
    if (cycle <= 2) {
        return -1;
    }
    *timeMs = static_cast<float>(*timeMs + dt * 1000.0);
    if (*timeMs > static_cast<float>(cycle)) {
        *timeMs = 0.0f;
    }
    constexpr double kFramesPerMillisecond = static_cast<double>(1.0f / 30.0f);
    return static_cast<int>(std::lround(static_cast<double>(*timeMs) * kFramesPerMillisecond));
}

} // namespace renderengine::render
