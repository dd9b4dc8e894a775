#pragma once
// The matrix library shared by cameras, sprites, quads, lines, particles, walls and objects.
// Matrix4x4 is row-major for row vectors: a point p becomes p x M, so in A x B the
// transformation A applies first. Its layout is that of D3DMATRIX.

#include "render/render_types.h"

struct D3DMATRIX;

namespace renderengine::render {

struct Matrix4x4 {
    float m[4][4] = {}; // m[row][column]: m[3][0..2] is the translation

    static Matrix4x4 Identity();
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);

    // The same 16 floats as the device's matrix type.
    const D3DMATRIX* AsD3D() const { return reinterpret_cast<const D3DMATRIX*>(this); }
    D3DMATRIX* AsD3D() { return reinterpret_cast<D3DMATRIX*>(this); }
};
static_assert(sizeof(Matrix4x4) == 64);

// Degrees to radians as the engine converts every angle of cameras and sprites:
// degrees x 3.141 / 180, with 3.141 the single-precision value widened to double. Not pi.
double DegreesToRadians(double degrees);
// pi / 180 in single precision, for the texture rotation of world quads.
constexpr float kQuadDegreesToRadians = 0.017453292f;

// Float wrappers used throughout the engine.
float SinF(float x);
float CosF(float x);
float SqrtF(float x);
float AbsF(float x);

// Rotations about the axes; the angle is in radians.
Matrix4x4 RotationX(float angle);
Matrix4x4 RotationY(float angle);
Matrix4x4 RotationZ(float angle);
Matrix4x4 Translation(const Vec3& v);
Matrix4x4 Scaling(const Vec3& v);

// a x b.
Matrix4x4 MultiplyMatrix(const Matrix4x4& a, const Matrix4x4& b);

// Gauss-Jordan elimination with row pivoting. False when a pivot is exactly 0; out is then
// untouched.
bool MatrixInverse(const Matrix4x4& m, Matrix4x4& out);

// p x M without the division by w.
Vec3 TransformPointAffine(const Matrix4x4& m, const Vec3& p);
// p x M divided by w.
Vec3 TransformPoint(const Matrix4x4& m, const Vec3& p);

Vec3 Cross(const Vec3& a, const Vec3& b);
float Dot(const Vec3& a, const Vec3& b);

} // namespace renderengine::render
