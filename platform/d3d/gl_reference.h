#pragma once
// Plain OpenGL drawing of textured screen quads into the back buffer of an OpenGL-backend
// device, without the Direct3D layer: the yardstick that the layer's speed is measured against.

#include "platform/d3d/d3d9.h"

#include <memory>

namespace platform::d3d {

class PlainGlQuads {
public:
    virtual ~PlainGlQuads() = default;
    // Clears the back buffer to black.
    virtual void Clear() = 0;
    // One textured quad per draw call: x, y, width, height in back-buffer pixels for each of count quads.
    virtual void Draw(const float* rects, int count) = 0;
    virtual void Present() = 0;
};

// Null for a device of another backend.
std::unique_ptr<PlainGlQuads> CreatePlainGlQuads(IDirect3DDevice9* device);

} // namespace platform::d3d
