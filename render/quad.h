#pragma once
// Self-contained quads: RenderQuad2D, four pre-transformed vertices in back-buffer pixels, and
// RenderQuad3D, a world-space quad with its own placement and a texture rotation. Each saves the
// device state into the shared state block before drawing and applies it afterwards.

#include "render/matrix4x4.h"
#include "render/render_types.h"

#include <cstdint>

namespace renderengine::render {

class RenderDevice;
class TextureHandle;

struct QuadVertex2D {
    float x, y, z, rhw;
    ColorArgb colour;
};
static_assert(sizeof(QuadVertex2D) == 20);

struct QuadVertex2DTextured {
    float x, y, z, rhw;
    ColorArgb colour;
    float u, v;
};
static_assert(sizeof(QuadVertex2DTextured) == 28);

struct QuadVertex3D {
    float x, y, z;
    ColorArgb colour;
    float u, v;
};
static_assert(sizeof(QuadVertex3D) == 24);

class RenderQuad2D {
public:
    // Copies the four vertices (triangle-fan order); the textured flag is set for the textured kind.
    explicit RenderQuad2D(const QuadVertex2D (&vertices)[4]);
    explicit RenderQuad2D(const QuadVertex2DTextured (&vertices)[4]);
    virtual ~RenderQuad2D();
    RenderQuad2D(const RenderQuad2D&) = delete;
    RenderQuad2D& operator=(const RenderQuad2D&) = delete;

    // Alpha-blended, without depth test; the texture may be null or without a Direct3D texture.
    virtual void Render(RenderDevice* device, TextureHandle* texture);

    bool IsTextured() const { return textured_ != 0; }

protected:
    RenderQuad2D(std::uint8_t* vertices, bool textured) : vertices_(vertices), textured_(textured ? 1 : 0) {}

    std::uint8_t* vertices_ = nullptr; // four vertices, owned
    std::uint8_t textured_ = 0;
};

class RenderQuad3D : public RenderQuad2D {
public:
    // Four zeroed vertices, untextured; identity texture matrix, depth writes on.
    RenderQuad3D();

    QuadVertex3D* Vertices() { return reinterpret_cast<QuadVertex3D*>(vertices_); }
    void SetTextured(bool textured) { textured_ = textured ? 1 : 0; }
    // The texture matrix becomes RotationX × RotationY × RotationZ of the angles (degrees, converted
    // with pi / 180 in single precision).
    void SetRotation(float degreesX, float degreesY, float degreesZ);

    // Placed at the position, turned by the angles (radians), depth-tested; the texture
    // coordinates go through the texture matrix.
    void Render(RenderDevice* device, TextureHandle* texture) override;

    float angleX = 0.0f, angleY = 0.0f, angleZ = 0.0f; // radians
    Vec3 position;
    std::uint8_t depthWrite = 1;
    Matrix4x4 textureMatrix = Matrix4x4::Identity();
};

// World = RotationZ(z) × RotationX(x) × RotationY(y) × T(position), angles in radians; shared by
// world quads and 3D lines.
Matrix4x4 PlacementMatrix(float angleX, float angleY, float angleZ, const Vec3& position);

} // namespace renderengine::render
