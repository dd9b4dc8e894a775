#pragma once
// Plain OpenGL drawing into the back buffer of an OpenGL-backend device, without the Direct3D
// layer: the yardstick that the layer's and the engine's speed are measured against. It draws
// what they draw with the least GL a program of its own would use.

#include "platform/d3d/d3d9.h"

#include <cstdint>
#include <memory>

namespace platform::d3d {

class PlainGl {
public:
    // Vertices of the meshes: position, colour 0xAARRGGBB, texture coordinates (24 bytes).
    struct MeshVertex {
        float x, y, z;
        std::uint32_t colour;
        float u, v;
    };
    enum class Blend { Alpha, Additive };

    virtual ~PlainGl() = default;
    // Clears the back buffer to black (and the depth buffer to 1 when asked).
    virtual void Clear(bool depth = false) = 0;
    // One textured quad per draw call: x, y, width, height in back-buffer pixels for each of count quads.
    virtual void Draw(const float* rects, int count) = 0;
    // A mesh kept in buffer objects of its own; returns its number.
    virtual int AddStaticMesh(const MeshVertex* vertices, int vertexCount, const std::uint16_t* indices,
                              int indexCount) = 0;
    // Every static mesh, one indexed draw each, through the row-vector matrix world × view ×
    // projection (Direct3D's clip depth), without depth test.
    virtual void DrawStaticMeshes(const float* matrix, Blend blend) = 0;
    // Triangles written into a streaming buffer and drawn at once, depth-tested without depth writes,
    // the texture filtered linearly and clamped (as particles are drawn).
    virtual void DrawStreamedMesh(const float* matrix, const MeshVertex* vertices, int vertexCount,
                                  const std::uint16_t* indices, int indexCount, Blend blend) = 0;
    virtual void Present() = 0;
};

// Null for a device of another backend.
std::unique_ptr<PlainGl> CreatePlainGl(IDirect3DDevice9* device);

} // namespace platform::d3d
