#pragma once
// Sprite-sheet arithmetic: a texture cut into columns × rows equal cells, and the animation
// clock that steps through them at 30 ms a cell. A sheet with a column or row count of 0 or
// below has no grid: its one frame is the whole texture and it does not animate.

#include "platform/sys/wintypes.h"

namespace renderengine::render {

struct FrameSize {
    int width = 0;
    int height = 0;
};

// The size of one cell of a texture of the given size.
FrameSize FrameCellSize(int textureWidth, int textureHeight, int columns, int rows);

// Wraps a frame index into the sheet; false (and nothing written) when there is no grid.
bool WrapFrameIndex(int index, int columns, int rows, int* wrapped);

// The texel rectangle of a (wrapped) frame index.
RECT FrameSourceRect(int index, int columns, FrameSize cell);

// Advances the animation time (milliseconds) by dt seconds; the frame index to show, or -1
// when the sheet does not animate (time left as it was).
int AdvanceAnimation(float* timeMs, int columns, int rows, double dt);

} // namespace renderengine::render
