/*
 * Cameras keep a position and angles and rebuild the view matrix from them whenever either
 * changes. Each derived kind only chooses which projection CreateProjection makes, then passes the
 * four parameters to its Set. The base destructor deletes the owned projection.
 */
#include "render/camera.h"

namespace renderengine::render {

namespace {

float Radians(float degrees) {
    return static_cast<float>(DegreesToRadians(degrees));
}

} // namespace

Camera::~Camera() {
    delete projection;
}

void Camera::SetPosition(const Vec3& p) {
    position = p;
    UpdateView();
}

void Camera::SetAngles(const Vec3& a) {
    angles = a;
    const float ax = Radians(a.x), ay = Radians(a.y), az = Radians(a.z);
    const float sx = SinF(ax), cx = CosF(ax);
    const float sy = SinF(ay), cy = CosF(ay);
    const float sz = SinF(az), cz = CosF(az);
    // Worked example: angles (0,0,0) give forward (0,0,1). Angles (90,0,0) give sx=1, cx=0 and
    // forward (0,-1,0), so a positive X angle turns the view toward -Y.
    forward = {cy * sx * sz + cx * sy, -sx * cz, cx * cy - sx * sz * sy};
    UpdateView();
}

void Camera::UpdateView() {
    Matrix4x4 v = Matrix4x4::Identity();
    // The view is rebuilt from identity on each call, so it depends only on the stored position
    // and angles and no earlier rotation accumulates.
    v = MultiplyMatrix(RotationZ(Radians(angles.z)), v);
    v = MultiplyMatrix(RotationX(Radians(angles.x)), v);
    v = MultiplyMatrix(RotationY(Radians(angles.y)), v);
    v = MultiplyMatrix(Translation({-position.x, -position.y, -position.z}), v);
    view = v;
}

void Camera2D::CreateProjection(float p1, float p2, float p3, float p4) {
    Projection* p = new Projection2D();
    p->Set(p1, p2, p3, p4);
    projection = p;
}

void Camera3D::CreateProjection(float p1, float p2, float p3, float p4) {
    Projection* p = new Projection3D();
    p->Set(p1, p2, p3, p4);
    projection = p;
}

void CameraIso::CreateProjection(float p1, float p2, float p3, float p4) {
    Projection* p = new ProjectionIso();
    p->Set(p1, p2, p3, p4);
    projection = p;
}

} // namespace renderengine::render
