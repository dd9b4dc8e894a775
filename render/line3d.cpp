/*
 * Draws a polyline through an ID3DXLine, which is made on the first render with points and kept
 * until destruction. The points are transformed by the object's placement and the device's view
 * and projection.
 */
#include "render/line3d.h"

#include "platform/d3d/d3dx9_2d.h"
#include "render/quad.h"
#include "render/render_device.h"

namespace renderengine::render {

RenderLine3D::~RenderLine3D() {
    SafeRelease(line);
}

void RenderLine3D::Render(RenderDevice* device) {
    if (points.empty() || device == nullptr) {
        return;
    }
    if (line == nullptr) {
        ID3DXLine* made = nullptr;
        if (FAILED(D3DXCreateLine(device->GetD3DDevice(), &made)) || made == nullptr) {
            return;
        }
        line = made;
        line->SetGLLines(TRUE);
        line->SetAntialias(FALSE);
    }
    // World × view × projection is passed whole to DrawTransform, which projects the points
    // itself; the points are copied into D3DX vectors on every call.
    const Matrix4x4 world = PlacementMatrix(angleX, angleY, angleZ, position);
    const Matrix4x4 transform =
        MultiplyMatrix(MultiplyMatrix(world, device->GetView()), device->GetProjection());
    std::vector<D3DXVECTOR3> vertices;
    vertices.reserve(points.size());
    for (const Vec3& p : points) {
        vertices.emplace_back(p.x, p.y, p.z);
    }
    const D3DXMATRIX matrix(*transform.AsD3D());
    line->SetWidth(width);
    line->Begin();
    line->DrawTransform(vertices.data(), static_cast<DWORD>(vertices.size()), &matrix, colour);
    line->End();
}

} // namespace renderengine::render
