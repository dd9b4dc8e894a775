/*
 * Derives the culling volume from the combined view × projection matrix in three dependent steps:
 * planes from its columns, corners and camera vectors from its inverse, then a bounding sphere,
 * inner radius and box from the corners. The planes face inward, so a point is inside when a x + b
 * y + c z + d >= 0 holds for all six.
 */
#include "render/frustum.h"

#include "platform/d3d/d3dx9.h"

namespace renderengine::render {

namespace {

Plane Column(const Matrix4x4& m, int k) {
    return {m.m[0][k], m.m[1][k], m.m[2][k], m.m[3][k]};
}

Plane Add(const Plane& p, const Plane& q) {
    return {p.a + q.a, p.b + q.b, p.c + q.c, p.d + q.d};
}
Plane Sub(const Plane& p, const Plane& q) {
    return {p.a - q.a, p.b - q.b, p.c - q.c, p.d - q.d};
}

void Normalise(Plane& p) {
    const float lengthSquared = p.a * p.a + p.b * p.b + p.c * p.c;
    // Zero-length normals, and normals already of unit length within 0.000001, are left unchanged.
    // Worked example: normal (0,0,2) with d 4 becomes (0,0,1) with d 2.
    if (lengthSquared > 0.0f && AbsF(lengthSquared - 1.0f) >= 0.000001f) {
        const float length = SqrtF(lengthSquared);
        p.a /= length;
        p.b /= length;
        p.c /= length;
        p.d /= length;
    }
}

Vec3 Normal(const Plane& p) {
    return {p.a, p.b, p.c};
}

float DistanceSquared(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

void Frustum::ExtractPlanes(const Matrix4x4& m) {
    const Plane c0 = Column(m, 0), c1 = Column(m, 1), c2 = Column(m, 2), c3 = Column(m, 3);
    // Direct3D clip depth runs from 0 to w, so near is z >= 0 alone and far is w - z >= 0; the
    // side planes are w ± x and w ± y.
    planes[kPlaneNear] = c2;
    planes[kPlaneFar] = Sub(c3, c2);
    planes[kPlaneLeft] = Add(c3, c0);
    planes[kPlaneRight] = Sub(c3, c0);
    planes[kPlaneTop] = Sub(c3, c1);
    planes[kPlaneBottom] = Add(c3, c1);
    for (Plane& p : planes) {
        Normalise(p);
    }
}

void Frustum::ComputeCorners(const Matrix4x4& m) {
    D3DXMATRIX inverse;
    const D3DXMATRIX source(*m.AsD3D());
    if (!D3DXMatrixInverse(&inverse, nullptr, &source)) {
        return; // the previous frustum stays
    }
    Matrix4x4 inv;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            inv.m[i][j] = inverse.m[i][j];
        }
    }
    for (int i = 0; i < 8; ++i) {
        // Worked example: i = 5 sets bits 0 and 2, giving clip (1, 1, 1), the far corner at +x and
        // +y.
        const Vec3 clip{(i & 1) ? 1.0f : -1.0f, (i & 2) ? -1.0f : 1.0f, (i & 4) ? 1.0f : 0.0f};
        corners[i] = TransformPoint(inv, clip);
    }
    origin = {inv.m[3][0], inv.m[3][1], inv.m[3][2]};
    forward = Normal(planes[kPlaneNear]);
    // The right and left planes share the line along the up direction, so the cross product of
    // their normals lies along it. When the normals are nearly parallel, up falls back to
    // (0,-1,0).
    const Vec3 cross = Cross(Normal(planes[kPlaneRight]), Normal(planes[kPlaneLeft]));
    const float lengthSquared = Dot(cross, cross);
    if (lengthSquared <= 0.000001f) {
        up = {0.0f, -1.0f, 0.0f};
    } else {
        const float length = SqrtF(lengthSquared);
        up = {cross.x / length, cross.y / length, cross.z / length};
    }
    side = Cross(forward, up);
}

void Frustum::ComputeBounds() {
    // Starts from the diagonal between corner 0 (near, -x, +y) and corner 7 (far, +x, -y).
    sphereCentre = {(corners[0].x + corners[7].x) * 0.5f, (corners[0].y + corners[7].y) * 0.5f,
                    (corners[0].z + corners[7].z) * 0.5f};
    radius = SqrtF(DistanceSquared(sphereCentre, corners[0]));
    for (const Vec3& corner : corners) {
        const float d2 = DistanceSquared(sphereCentre, corner);
        if (d2 > radius * radius) {
            const float d = SqrtF(d2);
            // A corner outside grows the sphere just enough to reach it. Worked example: radius 1
            // and a corner at distance 3 give radius 2, with the centre moved 1 unit toward the
            // corner.
            const float r = (radius + d) * 0.5f;
            const float keep = r / d, move = (d - r) / d;
            sphereCentre = {sphereCentre.x * keep + corner.x * move, sphereCentre.y * keep + corner.y * move,
                            sphereCentre.z * keep + corner.z * move};
            radius = r;
            const float after = DistanceSquared(sphereCentre, corner);
            if (after > radius * radius) {
                const float r2 = after + 0.0001f;
                radius = SqrtF(r2);
            }
        }
    }
    innerRadius = radius;
    // innerRadius ends as the smallest of the radius and the centre's distances to the planes; it
    // is negative when the centre lies behind one of them.
    for (const Plane& p : planes) {
        const float distance = p.a * sphereCentre.x + p.b * sphereCentre.y + p.c * sphereCentre.z + p.d;
        if (distance < innerRadius) {
            innerRadius = distance;
        }
    }
    boxMin = boxMax = corners[0];
    for (const Vec3& c : corners) {
        boxMin = {c.x < boxMin.x ? c.x : boxMin.x, c.y < boxMin.y ? c.y : boxMin.y,
                  c.z < boxMin.z ? c.z : boxMin.z};
        boxMax = {c.x > boxMax.x ? c.x : boxMax.x, c.y > boxMax.y ? c.y : boxMax.y,
                  c.z > boxMax.z ? c.z : boxMax.z};
    }
}

bool BoxOutsideFrustum(const Plane planes[6], const Vec3 corners[8]) {
    for (int p = 0; p < 6; ++p) {
        const Plane& plane = planes[p];
        bool allBehind = true;
        for (int i = 0; i < 8; ++i) {
            // A corner exactly on a plane counts as inside. A box is kept whenever no single plane
            // has all eight corners behind it, even if it lies outside near an edge.
            if (plane.a * corners[i].x + plane.b * corners[i].y + plane.c * corners[i].z + plane.d >= 0.0f) {
                allBehind = false;
                break;
            }
        }
        if (allBehind) {
            return true;
        }
    }
    return false;
}

} // namespace renderengine::render
