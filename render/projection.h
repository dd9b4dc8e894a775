#pragma once
// Projections of the cameras: orthographic (2D and isometric) and perspective (3D).

#include "render/matrix4x4.h"

namespace renderengine::render {

class Projection {
public:
    Projection() = default;
    virtual ~Projection() = default;
    virtual void Refresh() {}
    virtual void Set(float p1, float p2, float p3, float p4) = 0;

    float params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Matrix4x4 matrix = Matrix4x4::Identity();
};

// Orthographic: width p1, height p2, near p3, far p4 (D3DXMatrixOrthoLH).
class Projection2D : public Projection {
public:
    void Set(float p1, float p2, float p3, float p4) override;
};

class ProjectionIso : public Projection2D {};

// Perspective: field of view p1 (degrees), aspect p2 (multiplies x: pass height / width for an
// undistorted view), near p3, far p4.
class Projection3D : public Projection {
public:
    void Set(float p1, float p2, float p3, float p4) override;

    float fieldOfView = 0.0f;
    float aspect = 0.0f;
};

// The perspective matrix of Projection3D.
Matrix4x4 PerspectiveMatrix(float fieldOfViewDegrees, float aspect, float zNear, float zFar);

} // namespace renderengine::render
