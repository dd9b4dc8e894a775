#pragma once
// Small value types shared by the render engine, the menus and the game.

#include <cstdint>

namespace renderengine::render {

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// 0xAARRGGBB.
using ColorArgb = std::uint32_t;

} // namespace renderengine::render
