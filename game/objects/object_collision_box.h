#pragma once
// The oriented box that every object with data carries, and the two tests the level's touch,
// move and shot handling is built on. The box lies in the ground plane: objects give it the half
// extents (sizeX/2, 0, sizeY/2), its transform never takes the position's height, and the sphere
// test compares x and z only (a mover carries the terrain height, which must not lift it over
// the boxes of raised ground).
//
//   world = RotationY(ry) x RotationX(rx) x RotationZ(rz) x Translation(px, 0, pz)

#include "render/matrix4x4.h"
#include "render/render_types.h"

namespace game::ingame::objects {

using renderengine::render::Matrix4x4;
using renderengine::render::Vec3;

struct BoxHit {
    bool hit = false;
    // World space.
    Vec3 point;
    // World space, unit length or zero.
    Vec3 normal;
};

class ObjectCollisionBox {
public:
    ObjectCollisionBox(const Vec3& position, const Vec3& rotation, const Vec3& halfExtents);

    // Rebuilds the world matrix and its inverse; the half extents stay.
    void SetTransform(const Vec3& position, const Vec3& rotation);

    // The segment start..end (world) against the box with its half extents grown by `grow`:
    // a start inside the box hits there (normal: the reversed box-space end, normalised);
    // otherwise the first of the side planes x = -hx, z = -hz, x = +hx, z = +hz that the segment
    // crosses strictly inside its face (within -hy..hy of the box plane) gives the hit.
    BoxHit SweepPoint(const Vec3& start, const Vec3& end, const Vec3& grow) const;
    // The sphere (centre, radius) against the box in the ground plane: hit when the x-z distance
    // from the centre to the box is at most the radius. The contact point is the centre clamped
    // to the box in x and z (at the centre's height); the normal points from the box to the
    // centre along the axes outside the box, normalised (a corner gives a diagonal unit normal).
    BoxHit IntersectSphere(const Vec3& centre, float radius) const;

    Matrix4x4 world = Matrix4x4::Identity();
    Matrix4x4 inverse = Matrix4x4::Identity();
    Vec3 half;
};

} // namespace game::ingame::objects
