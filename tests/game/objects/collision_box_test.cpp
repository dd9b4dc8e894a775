// The collision box: its transform, the swept point and the sphere, in the ground plane.

#include "game/objects/object_collision_box.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace game::ingame::objects;

// Checks ObjectCollisionBox, built from a position, an Euler rotation and half extents, through
// what it offers: the world and inverse matrices, SweepPoint for a moving point against the box
// grown by a margin, and IntersectSphere for a sphere. Each test builds one box and checks its
// results within a small tolerance. The table-driven tests compare only the x and z of point and
// normal, so only the ground plane is checked there. kQuarterTurn is a quarter turn in radians as
// a float, so the first box is turned a quarter about the vertical axis.
constexpr float kQuarterTurn = 1.5707964f;

TEST(CollisionBox, TheTransformTurnsThenPlacesAndIgnoresHeight) {
    // Turning the local corner (16, 0, 4) a quarter about y gives (4, 0, -16). Adding the
    // position's x and z gives (104, 184). The position's y of 55 does not reach the result, which
    // stays at 0.
    const ObjectCollisionBox box({100.0f, 55.0f, 200.0f}, {0.0f, kQuarterTurn, 0.0f}, {16.0f, 0.0f, 4.0f});
    const Vec3 corner = renderengine::render::TransformPoint(box.world, {16.0f, 0.0f, 4.0f});
    EXPECT_NEAR(corner.x, 104.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-4f);
    EXPECT_NEAR(corner.z, 184.0f, 1e-4f);
    // The inverse matrix must undo the world one, so the corner maps back to its local x and z.
    const Vec3 back = renderengine::render::TransformPoint(box.inverse, corner);
    EXPECT_NEAR(back.x, 16.0f, 1e-4f);
    EXPECT_NEAR(back.z, 4.0f, 1e-4f);
}

TEST(CollisionBox, SweptPoints) {
    // A 32 x 32 box at (100, 100); shots sweep at height 0.
    const ObjectCollisionBox box({100.0f, 0.0f, 100.0f}, {}, {16.0f, 0.0f, 16.0f});
    struct Case {
        const char* what;
        Vec3 start, end, grow;
        bool hit;
        Vec3 point, normal;
    };
    // none leaves the box ungrown; tall grows only its height, so the ground-plane faces stay at
    // 84 and 116.
    const Vec3 none{};
    const Vec3 tall{0.0f, 48.0f, 0.0f};
    // Growing by 4 moves the -x face from 84 to 80, so a shot from x 70 meets it at 80. A shot
    // that starts inside reports its start point and a normal against its direction. With no
    // growth the box has no height, so the crossing cases find nothing.
    const Case cases[] = {
        {"starts inside: hit at the start, reversed direction",
         {95, 0, 100},
         {110, 0, 100},
         none,
         true,
         {95, 0, 100},
         {-1, 0, 0}},
        {"wholly left of the box", {60, 0, 90}, {80, 0, 120}, tall, false, {}, {}},
        {"crosses the -x face of a grown box",
         {70, 0, 100},
         {90, 0, 100},
         {4, 48, 4},
         true,
         {80, 0, 100},
         {-1, 0, 0}},
        {"crosses the +z face", {100, 0, 140}, {100, 0, 110}, tall, true, {100, 0, 116}, {0, 0, 1}},
        {"an ungrown box has no faces to cross", {70, 0, 100}, {90, 0, 100}, none, false, {}, {}},
        {"exactly along a face edge: strict bounds", {70, 0, 116}, {90, 0, 116}, tall, false, {}, {}},
        {"along a face plane", {84, 0, 60}, {84, 0, 110}, tall, false, {}, {}},
        {"a raised segment misses the grown band", {70, 60, 100}, {90, 60, 100}, tall, false, {}, {}},
    };
    for (const Case& c : cases) {
        const BoxHit hit = box.SweepPoint(c.start, c.end, c.grow);
        EXPECT_EQ(hit.hit, c.hit) << c.what;
        // Point and normal are compared only when both the case and the result hit, so a wrong hit
        // flag is reported once rather than again through the fields of an empty result.
        if (c.hit && hit.hit) {
            EXPECT_NEAR(hit.point.x, c.point.x, 1e-3f) << c.what;
            EXPECT_NEAR(hit.point.z, c.point.z, 1e-3f) << c.what;
            EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f) << c.what;
            EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3f) << c.what;
        }
    }
}

TEST(CollisionBox, SpheresMeetTheBoxInTheGroundPlane) {
    const ObjectCollisionBox box({100.0f, 0.0f, 100.0f}, {}, {16.0f, 0.0f, 16.0f});
    // The corner normal is (1, 0, 1) scaled to unit length, each component 1/√2, about 0.7071.
    const float diagonal = 1.0f / std::sqrt(2.0f);
    struct Case {
        const char* what;
        Vec3 centre;
        float radius;
        bool hit;
        Vec3 point, normal;
    };
    // The box spans 84..116 on x and z. At x 76 a radius of 8 reaches exactly 84 and counts as
    // touching; at 75.9 it falls 0.1 short. From (120, 120) the nearest box point is the corner
    // (116, 116), about 5.66 away and inside the radius. The centre's height plays no part in the
    // test and comes back in the contact point.
    const Case cases[] = {
        {"touching the -x side", {76, 0, 100}, 8, true, {84, 0, 100}, {-1, 0, 0}},
        {"just too far", {75.9f, 0, 100}, 8, false, {}, {}},
        {"on ground raised far above the box", {76, 400, 100}, 8, true, {84, 400, 100}, {-1, 0, 0}},
        {"at a corner: a unit diagonal normal",
         {120, 0, 120},
         8,
         true,
         {116, 0, 116},
         {diagonal, 0, diagonal}},
        {"inside: contact at the centre, no normal", {100, 0, 104}, 8, true, {100, 0, 104}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const BoxHit hit = box.IntersectSphere(c.centre, c.radius);
        EXPECT_EQ(hit.hit, c.hit) << c.what;
        if (c.hit && hit.hit) {
            EXPECT_NEAR(hit.point.x, c.point.x, 1e-3f) << c.what;
            EXPECT_NEAR(hit.point.y, c.point.y, 1e-3f) << c.what;
            EXPECT_NEAR(hit.point.z, c.point.z, 1e-3f) << c.what;
            // The y of the normal is not compared.
            EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-5f) << c.what;
            EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-5f) << c.what;
        }
    }
}

} // namespace
