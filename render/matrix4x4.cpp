/*
 * Implements the row-vector matrix helpers declared in the header: builders for rotation,
 * translation and scaling, multiplication, Gauss-Jordan inversion, point transforms and float
 * wrappers over <cmath>. Every builder starts from the zero-initialised Matrix4x4 and sets only
 * the entries it needs, so all other entries stay 0. Products compose left to right, so a point
 * passed to TransformPoint with MultiplyMatrix(RotationX(a), Translation(v)) is rotated first and
 * then moved.
 */
#include "render/matrix4x4.h"

#include <cmath>

namespace renderengine::render {

Matrix4x4 Matrix4x4::Identity() {
    Matrix4x4 m;
    // A default Matrix4x4 is all zeros, so only the diagonal needs setting.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The comparison is exact, so matrices that differ only by rounding count as
            // different; ParticleEffect::Render uses this to skip repeated SetWorld calls.
            if (a.m[i][j] != b.m[i][j]) {
                return false;
            }
        }
    }
    return true;
}

double DegreesToRadians(double degrees) {
    return degrees * static_cast<double>(3.141f) / 180.0;
}

float SinF(float x) {
    return std::sin(x);
}
float CosF(float x) {
    return std::cos(x);
}
float SqrtF(float x) {
    return std::sqrt(x);
}
float AbsF(float x) {
    return std::fabs(x);
}

Matrix4x4 RotationX(float angle) {
    const float c = CosF(angle), s = SinF(angle);
    Matrix4x4 r;
    r.m[0][0] = 1.0f;
    r.m[1][1] = c;
    // With row vectors, (0,1,0) x RotationX(a) = (0, c, s), so a positive angle turns +Y toward
    // +Z.
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    r.m[3][3] = 1.0f;
    return r;
}

Matrix4x4 RotationY(float angle) {
    const float c = CosF(angle), s = SinF(angle);
    Matrix4x4 r;
    r.m[0][0] = c;
    // (1,0,0) x RotationY(a) = (c, 0, -s), so a positive angle turns +X toward -Z.
    r.m[0][2] = -s;
    r.m[1][1] = 1.0f;
    r.m[2][0] = s;
    r.m[2][2] = c;
    r.m[3][3] = 1.0f;
    return r;
}

Matrix4x4 RotationZ(float angle) {
    const float c = CosF(angle), s = SinF(angle);
    Matrix4x4 r;
    r.m[0][0] = c;
    // (1,0,0) x RotationZ(a) = (c, s, 0), so a positive angle turns +X toward +Y.
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    r.m[2][2] = 1.0f;
    r.m[3][3] = 1.0f;
    return r;
}

Matrix4x4 Translation(const Vec3& v) {
    Matrix4x4 r = Matrix4x4::Identity();
    // The translation sits in the bottom row because points are row vectors with an implied w of
    // 1.
    r.m[3][0] = v.x;
    r.m[3][1] = v.y;
    r.m[3][2] = v.z;
    return r;
}

Matrix4x4 Scaling(const Vec3& v) {
    Matrix4x4 r;
    r.m[0][0] = v.x;
    r.m[1][1] = v.y;
    r.m[2][2] = v.z;
    r.m[3][3] = 1.0f;
    return r;
}

Matrix4x4 MultiplyMatrix(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Entry (i,j) is row i of a dotted with column j of b.
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

bool MatrixInverse(const Matrix4x4& m, Matrix4x4& out) {
    // Each row holds the matrix on the left and the identity on the right. The row operations that
    // turn the left half into the identity turn the right half into the inverse.
    float rows[4][8];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            rows[i][j] = m.m[i][j];
            rows[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
    }
    for (int col = 0; col < 4; ++col) {
        // Partial pivoting picks the row at or below the diagonal with the largest magnitude in
        // this column. This keeps every elimination factor f within -1..1.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (AbsF(rows[r][col]) > AbsF(rows[pivot][col])) {
                pivot = r;
            }
        }
        // Only an exact zero is refused, and a tiny pivot still divides. Because this returns
        // before the final copy, out is left unchanged.
        if (rows[pivot][col] == 0.0f) {
            return false;
        }
        if (pivot != col) {
            for (int j = 0; j < 8; ++j) {
                const float t = rows[col][j];
                rows[col][j] = rows[pivot][j];
                rows[pivot][j] = t;
            }
        }
        const float p = rows[col][col];
        for (int r = 0; r < 4; ++r) {
            if (r == col) {
                continue;
            }
            // The column is cleared from every other row, above and below the pivot, so no
            // back-substitution is needed.
            const float f = rows[r][col] / p;
            for (int j = 0; j < 8; ++j) {
                rows[r][j] -= f * rows[col][j];
            }
        }
        // Normalising the pivot row after the elimination gives the same result, because f was
        // computed with the unnormalised p.
        for (int j = 0; j < 8; ++j) {
            rows[col][j] /= p;
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out.m[i][j] = rows[i][4 + j];
        }
    }
    return true;
}

Vec3 TransformPointAffine(const Matrix4x4& m, const Vec3& p) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Vec3 TransformPoint(const Matrix4x4& m, const Vec3& p) {
    const Vec3 a = TransformPointAffine(m, p);
    // w is the fourth column of p x M with p's w taken as 1. Affine matrices give w = 1.
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    // When w is 0, the undivided point is returned instead of dividing by zero.
    if (w == 0.0f) {
        return a;
    }
    return {a.x / w, a.y / w, a.z / w};
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
    // Right-handed: Cross((1,0,0),(0,1,0)) = (0,0,1).
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace renderengine::render
