/*
 * Builds the camera projection matrices: Projection2D hands its four values to D3DXMatrixOrthoLH,
 * and Projection3D uses PerspectiveMatrix's left-handed perspective.
 */
#include "render/projection.h"

#include "platform/d3d/d3dx9.h"

namespace renderengine::render {

Matrix4x4 PerspectiveMatrix(float fieldOfViewDegrees, float aspect, float zNear, float zFar) {
    const float half = static_cast<float>(DegreesToRadians(fieldOfViewDegrees) * 0.5);
    // yScale is the cotangent of half the field of view, 1 at 90 degrees. q and m[3][2] map depth
    // zNear to 0 and zFar to 1: near 1 and far 101 give q = 1.01.
    const float yScale = CosF(half) / SinF(half);
    const float q = zFar / (zFar - zNear);
    Matrix4x4 m;
    m.m[0][0] = yScale * aspect;
    m.m[1][1] = yScale;
    m.m[2][2] = q;
    m.m[2][3] = 1.0f;
    m.m[3][2] = -q * zNear;
    return m;
}

void Projection2D::Set(float p1, float p2, float p3, float p4) {
    params[0] = p1;
    params[1] = p2;
    params[2] = p3;
    params[3] = p4;
    D3DXMATRIX ortho;
    D3DXMatrixOrthoLH(&ortho, p1, p2, p3, p4);
    *matrix.AsD3D() = ortho;
}

void Projection3D::Set(float p1, float p2, float p3, float p4) {
    // params[0] and params[1] are not written here; field of view and aspect go to their own
    // fields.
    params[2] = p3;
    params[3] = p4;
    fieldOfView = p1;
    aspect = p2;
    matrix = PerspectiveMatrix(p1, p2, p3, p4);
}

} // namespace renderengine::render
