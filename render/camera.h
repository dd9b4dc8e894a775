#pragma once
// Cameras: a view from position and angles (degrees about X, Y and Z), and the projection of
// the kind. The owner calls CreateProjection once, then moves the view and hands the camera to
// RenderDevice::SetCamera before drawing.

#include "render/projection.h"

namespace renderengine::render {

class Camera {
public:
    Camera() = default;
    virtual ~Camera();
    virtual void Refresh() {}
    // Makes the kind's projection and calls its Set; a projection made before is not deleted.
    virtual void CreateProjection(float p1, float p2, float p3, float p4) = 0;

    void SetPosition(const Vec3& position);
    // Stores the angles (degrees), derives the forward vector and rebuilds the view.
    void SetAngles(const Vec3& angles);
    // view = T(-position) x RotationY(ay) x RotationX(ax) x RotationZ(az).
    void UpdateView();

    Projection* projection = nullptr; // owned
    Matrix4x4 view = Matrix4x4::Identity();
    Vec3 position;
    Vec3 angles;
    Vec3 forward;
};

class Camera2D : public Camera {
public:
    void CreateProjection(float p1, float p2, float p3, float p4) override;
};

class Camera2DShadow : public Camera2D {};

class Camera3D : public Camera {
public:
    void CreateProjection(float p1, float p2, float p3, float p4) override;
};

class CameraIso : public Camera {
public:
    void CreateProjection(float p1, float p2, float p3, float p4) override;
};

} // namespace renderengine::render
