#pragma once
// The wall batch: every wall of WallList in one static vertex buffer (written once per level,
// 12 vertices reserved per wall), with one wall texture, and a dynamic index buffer refilled
// every frame with the faces of the walls the camera can see. Walls draw as indexed triangle
// lists; indices are 16-bit and relative to the first vertex of a block of walls, one draw per
// block, so a level with more walls than 16-bit indices can reach still draws them all.
//
// Texture coordinates are texel rectangles of the wall texture (at least 160 x 192 texels for
// the rectangles to lie inside it; a smaller texture repeats, as the texture wraps), each
// inset by one texel.

#include "core/guid.h"

#include <cstdint>

namespace renderengine::render {
class RenderDevice;
class TextureHandle;
} // namespace renderengine::render

namespace game::ingame::objects {

class Wall;

constexpr float kWallHeight = 64.0f;
constexpr float kWallHalfSize = 16.0f;
constexpr int kWallMaxVertices = 12;
constexpr int kWallMaxIndices = 18;
// Walls per draw: their vertices stay within 16-bit indices.
constexpr int kWallsPerDraw = 65536 / kWallMaxVertices;
constexpr std::uint32_t kWallFvf = 0x102; // XYZ | TEX1

struct WallVertex {
    float x, y, z, u, v;
};
static_assert(sizeof(WallVertex) == 20);

// The faces of a wall at (x, z) with this mask: -x face, -z face, top face, 4 vertices each.
// heights: the ground at (x-16, z-16), (x-16, z+16), (x+16, z-16), (x+16, z+16). Returns the
// vertex count (4, 8 or 12).
int WriteWallVertices(float x, float z, std::int32_t mask, const float heights[4], float textureWidth,
                      float textureHeight, WallVertex* out);

// Binds the wall texture of this Guid when it differs from the remembered one (the null Guid:
// none).
void SetWallTexture(renderengine::render::RenderDevice* device, const core::Guid& guid);
// A new wall makes the next SetWallTexture bind again.
void ForgetWallTexture();
// The vertex buffer on first use, then this frame's indices of the walls inside the frustum.
void BuildWallBatch(renderengine::render::RenderDevice* device);
// Draws the batch when it holds triangles.
void DrawWallBatch(renderengine::render::RenderDevice* device);
// Drops the buffers and the texture (the level's tear-down); the next level builds anew.
void ReleaseWallBatch();
// Triangles and draws of the last build.
std::uint32_t WallBatchTriangles();
std::uint32_t WallBatchVertices();

} // namespace game::ingame::objects
