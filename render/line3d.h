#pragma once
// A 3D polyline drawn with ID3DXLine: its points are placed by its own position and angles, then
// go through the device's view and projection; the line keeps its pixel width on screen.

#include "render/render_types.h"

#include <cstdint>
#include <vector>

struct ID3DXLine;

namespace renderengine::render {

class RenderDevice;

class RenderLine3D {
public:
    RenderLine3D() = default;
    virtual ~RenderLine3D(); // releases the line object
    RenderLine3D(const RenderLine3D&) = delete;
    RenderLine3D& operator=(const RenderLine3D&) = delete;

    // Nothing without points; the line object is made on the first draw (a failure draws nothing
    // and is tried again next time).
    void Render(RenderDevice* device);

    ID3DXLine* line = nullptr;
    std::vector<Vec3> points;
    ColorArgb colour = 0;
    float angleX = 0.0f, angleY = 0.0f, angleZ = 0.0f; // radians
    Vec3 position;
    float width = 1.0f;
    std::uint8_t flag = 1;
};

} // namespace renderengine::render
