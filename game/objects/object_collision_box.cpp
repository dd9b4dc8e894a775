/*
 * Runs the box tests in box space. A point or sphere centre goes through the inverse matrix and is
 * compared against the half extents, and any hit goes back through the world matrix to world
 * space. SetTransform must have built both matrices first, which the constructor does.
 */
#include "game/objects/object_collision_box.h"

#include "game/objects/vec3_math.h"

#include <algorithm>

namespace game::ingame::objects {

namespace {

using renderengine::render::MultiplyMatrix;
using renderengine::render::TransformPoint;

// The direction through the rotation part of m (no translation).
Vec3 TransformDirection(const Matrix4x4& m, const Vec3& d) {
    // Uses only the upper 3 x 3 block and leaves out the translation row, so normals turn with the
    // box but are not moved by it.
    return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0],
            d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
            d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

float Axis(const Vec3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

} // namespace

ObjectCollisionBox::ObjectCollisionBox(const Vec3& position, const Vec3& rotation, const Vec3& halfExtents)
    : half(halfExtents) {
    SetTransform(position, rotation);
}

void ObjectCollisionBox::SetTransform(const Vec3& position, const Vec3& rotation) {
    using renderengine::render::RotationX;
    using renderengine::render::RotationY;
    using renderengine::render::RotationZ;
    using renderengine::render::Translation;
    Matrix4x4 m = Matrix4x4::Identity();
    m = MultiplyMatrix(Translation({position.x, 0.0f, position.z}), m);
    m = MultiplyMatrix(RotationZ(rotation.z), m);
    m = MultiplyMatrix(RotationX(rotation.x), m);
    m = MultiplyMatrix(RotationY(rotation.y), m);
    world = m;
    // When the inverse cannot be formed, the identity is kept, so the tests still run in
    // untransformed coordinates.
    if (!renderengine::render::MatrixInverse(world, inverse)) {
        inverse = Matrix4x4::Identity();
    }
}

BoxHit ObjectCollisionBox::SweepPoint(const Vec3& start, const Vec3& end, const Vec3& grow) const {
    const Vec3 h = Add(half, grow);
    const Vec3 p0 = TransformPoint(inverse, start);
    const Vec3 p1 = TransformPoint(inverse, end);
    BoxHit result;
    // Quick reject: if both ends lie beyond the same x or z side, the segment can cross no face.
    // Height is not checked here.
    if ((p0.x < -h.x && p1.x < -h.x) || (p0.x > h.x && p1.x > h.x) || (p0.z < -h.z && p1.z < -h.z) ||
        (p0.z > h.z && p1.z > h.z)) {
        return result;
    }
    if (-h.x <= p0.x && p0.x <= h.x && -h.z <= p0.z && p0.z <= h.z) {
        result.hit = true;
        result.point = start;
        result.normal = TransformDirection(world, Unit(Scale(p1, -1.0f)));
        return result;
    }
    struct Side {
        int axis;
        float at;
        Vec3 normal;
    };
    const Side sides[4] = {{0, -h.x, {-1.0f, 0.0f, 0.0f}},
                           {2, -h.z, {0.0f, 0.0f, -1.0f}},
                           {0, h.x, {1.0f, 0.0f, 0.0f}},
                           {2, h.z, {0.0f, 0.0f, 1.0f}}};
    for (const Side& side : sides) {
        const float d0 = Axis(p0, side.axis) - side.at;
        const float d1 = Axis(p1, side.axis) - side.at;
        // Only a segment whose ends lie strictly on opposite sides of this plane crosses it; an
        // end exactly on the plane gives product 0 and is not a crossing.
        if (!(d0 * d1 < 0.0f) || d0 == d1) {
            continue;
        }
        // Example: h.x 1, p0.x -3 and p1.x 1 give d0 -2, d1 2 and t 0.5, a crossing at x = -1
        // halfway along the segment.
        const float t = -d0 / (d1 - d0);
        const Vec3 cross = Add(p0, Scale(Sub(p1, p0), t));
        const int other = side.axis == 0 ? 2 : 0;
        const float otherHalf = other == 0 ? h.x : h.z;
        const float o = Axis(cross, other);
        // The crossing must lie strictly within the face, both in the other ground axis and in y.
        // With half.y 0, as objects set it, a crossing passes the y test only when grow.y is above
        // 0.
        if (!(-otherHalf < o && o < otherHalf && -h.y < cross.y && cross.y < h.y)) {
            continue;
        }
        result.hit = true;
        result.point = TransformPoint(world, cross);
        result.normal = TransformDirection(world, side.normal);
        return result;
    }
    return result;
}

BoxHit ObjectCollisionBox::IntersectSphere(const Vec3& centre, float radius) const {
    const Vec3 c = TransformPoint(inverse, centre);
    float distance = 0.0f;
    Vec3 normal;
    Vec3 contact = c;
    const float cx[2] = {c.x, c.z};
    const float hx[2] = {half.x, half.z};
    float* n[2] = {&normal.x, &normal.z};
    float* k[2] = {&contact.x, &contact.z};
    for (int i = 0; i < 2; ++i) {
        // This is the distance outside the box along this axis; it is negative when inside, and
        // only positive values add to the squared distance.
        const float outside = std::max(cx[i] < 0.0f ? -cx[i] : cx[i], 0.0f) - hx[i];
        if (outside > 0.0f) {
            distance += outside * outside;
        }
        *n[i] = cx[i] < -hx[i] ? -1.0f : (cx[i] > hx[i] ? 1.0f : 0.0f);
        *k[i] = std::clamp(cx[i], -hx[i], hx[i]);
    }
    BoxHit result;
    // Example: half (2, _, 1), box-space centre (3, _, 0.5) and radius 1.5. The centre is 1
    // outside in x and inside in z, so the squared distance is 1, which is at most 2.25. That
    // gives a hit with contact (2, _, 0.5) and box-space normal (1, 0, 0).
    if (!(distance <= radius * radius)) {
        return result;
    }
    result.hit = true;
    result.point = TransformPoint(world, contact);
    result.normal = Unit(TransformDirection(world, normal));
    return result;
}

} // namespace game::ingame::objects
