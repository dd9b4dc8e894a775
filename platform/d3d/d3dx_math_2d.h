/*
 * Gives a self-contained 4x4 float matrix with row-vector products, point transforms and a
 * double-precision inverse, for code that moves to and from D3DXMATRIX. From and StoreTo copy the
 * sixteen floats raw in row-major order, so matrices built with the D3DX calls keep their layout,
 * and the arithmetic then happens on Mat4 alone. Vec3f carries points in, and Vec4f carries
 * homogeneous results out of Transform before TransformPoint divides. The inverse reports failure
 * instead of writing the output.
 */
#pragma once
// Small row-vector matrix helpers shared by the sprite, line and text implementations
// (a point p becomes p × M; in A × B, A applies first).

#include "platform/d3d/d3dx9.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace platform::d3dx2d {

struct Vec3f {
    float x = 0, y = 0, z = 0;
};

struct Vec4f {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Mat4 {
    float m[4][4] = {};

    static Mat4 Identity() {
        Mat4 r;
        for (int i = 0; i < 4; ++i) {
            r.m[i][i] = 1.0f;
        }
        return r;
    }
    // Depends on D3DXMATRIX being exactly sixteen packed floats, which the static_assert enforces
    // at compile time; the copy keeps the row-major order unchanged.
    static Mat4 From(const D3DXMATRIX* source) {
        static_assert(sizeof(D3DXMATRIX) == sizeof(float) * 16);
        Mat4 r;
        std::memcpy(r.m, source, sizeof(r.m));
        return r;
    }
    void StoreTo(D3DXMATRIX* target) const { std::memcpy(static_cast<void*>(target), m, sizeof(m)); }

    // a applies first: (p x a) x b. Each entry is row i of a times column j of b, summed in float.
    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        Mat4 r;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) {
                    sum += a.m[i][k] * b.m[k][j];
                }
                r.m[i][j] = sum;
            }
        }
        return r;
    }

    // The point with w = 1, divided by the resulting w when it is neither 0 nor 1.
    Vec3f TransformPoint(const Vec3f& p) const {
        const Vec4f h = Transform(p);
        // When w is 0, the undivided x, y and z come back rather than infinities.
        if (h.w != 0.0f && h.w != 1.0f) {
            return {h.x / h.w, h.y / h.w, h.z / h.w};
        }
        return {h.x, h.y, h.z};
    }
    Vec4f Transform(const Vec3f& p) const {
        return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2],
                p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3]};
    }
    // Euclidean length of the first three entries of row, which must be 0..3 and is not checked. A
    // row of (3, 0, 0) gives 3.
    float RowLength(int row) const {
        return std::sqrt(m[row][0] * m[row][0] + m[row][1] * m[row][1] + m[row][2] * m[row][2]);
    }

    // Gauss-Jordan with partial pivoting; false for a singular matrix.
    bool Inverse(Mat4* out) const {
        // Puts the identity beside the matrix in columns 4..7. Reducing the left half to the
        // identity turns the right half into the inverse.
        double a[4][8];
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                a[i][j] = m[i][j];
                a[i][j + 4] = i == j ? 1.0 : 0.0;
            }
        }
        for (int col = 0; col < 4; ++col) {
            // Chooses the row from col downwards with the largest magnitude in this column, so the
            // pivot the row is divided by is as large as available.
            int pivot = col;
            for (int r = col + 1; r < 4; ++r) {
                if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) {
                    pivot = r;
                }
            }
            // If the largest candidate is exactly 0, no row can supply a pivot and the matrix is
            // singular; out is left untouched.
            if (a[pivot][col] == 0.0) {
                return false;
            }
            if (pivot != col) {
                for (int j = 0; j < 8; ++j) {
                    std::swap(a[pivot][j], a[col][j]);
                }
            }
            // Scales the pivot row so the pivot becomes 1, then subtracts multiples of that row
            // from every other row to clear the rest of the column.
            const double scale = 1.0 / a[col][col];
            for (int j = 0; j < 8; ++j) {
                a[col][j] *= scale;
            }
            for (int r = 0; r < 4; ++r) {
                if (r != col && a[r][col] != 0.0) {
                    const double f = a[r][col];
                    for (int j = 0; j < 8; ++j) {
                        a[r][j] -= f * a[col][j];
                    }
                }
            }
        }
        // The right half is narrowed to float only after every column has reduced.
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                out->m[i][j] = static_cast<float>(a[i][j + 4]);
            }
        }
        return true;
    }
};

} // namespace platform::d3dx2d
