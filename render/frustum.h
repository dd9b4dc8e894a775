#pragma once
// The view frustum of the current camera, derived by the device from view x projection, and the
// box test that culls terrain chunks against it.

#include "render/matrix4x4.h"

namespace renderengine::render {

struct Plane {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};

enum FrustumPlane { kPlaneNear, kPlaneFar, kPlaneLeft, kPlaneRight, kPlaneTop, kPlaneBottom };

struct Frustum {
    Plane planes[6]; // near, far, left, right, top, bottom
    Vec3 corners[8]; // corner i: x +1 when bit 0, y -1 when bit 1, z 1 (far) when bit 2
    Vec3 origin;     // the camera position
    Vec3 forward, side, up;
    Vec3 sphereCentre; // bounding sphere
    float radius = 0.0f;
    float innerRadius = 0.0f;
    Vec3 boxMin, boxMax; // bounding box of the corners

    // The three steps the device runs, in this order, for M = view x projection.
    void ExtractPlanes(const Matrix4x4& m);
    // Keeps the previous corners and vectors when M cannot be inverted.
    void ComputeCorners(const Matrix4x4& m);
    void ComputeBounds();
};
static_assert(sizeof(Frustum) == 71 * sizeof(float));

// True when all eight corners lie behind one of the six planes (a x + b y + c z + d < 0).
bool BoxOutsideFrustum(const Plane planes[6], const Vec3 corners[8]);

} // namespace renderengine::render
