// The frustum the device derives from view x projection, and the box test of terrain culling.
#include "render/camera.h"
#include "render/frustum.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace renderengine::render;

Matrix4x4 LookAlongZ() {
    Camera3D camera;
    camera.CreateProjection(90.0f, 1.0f, 1.0f, 101.0f);
    camera.SetPosition({0, 0, 0});
    camera.SetAngles({0, 0, 0});
    return MultiplyMatrix(camera.view, camera.projection->matrix);
}

Frustum Make(const Matrix4x4& m) {
    Frustum f;
    f.ExtractPlanes(m);
    f.ComputeCorners(m);
    f.ComputeBounds();
    return f;
}

void Box(Vec3 lo, Vec3 hi, Vec3 out[8]) {
    for (int i = 0; i < 8; ++i) {
        out[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    }
}

struct BoxCase {
    const char* name;
    Vec3 lo, hi;
    bool outside;
};

class FrustumBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(FrustumBoxTest, BoxAgainstFrustum) {
    const Frustum f = Make(LookAlongZ());
    Vec3 corners[8];
    Box(GetParam().lo, GetParam().hi, corners);
    EXPECT_EQ(BoxOutsideFrustum(f.planes, corners), GetParam().outside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrustumBoxTest,
    ::testing::Values(
        BoxCase{"InFront", {-1, -1, 10}, {1, 1, 12}, false},
        BoxCase{"BehindNearPlane", {-1, -1, -5}, {1, 1, 0.5f}, true},
        BoxCase{"BeyondFarPlane", {-1, -1, 200}, {1, 1, 300}, true},
        BoxCase{"LeftOfView", {-100, -1, 10}, {-50, 1, 12}, true},
        BoxCase{"CrossingEveryPlane", {-1000, -1000, -1000}, {1000, 1000, 1000}, false},
        // Beyond the far corner of the view, yet not wholly behind any one plane: counts as inside.
        BoxCase{"OutsideButNoSinglePlane", {-110, 102, 95}, {-102, 110, 110}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Frustum, PlanesOfUnitLengthAreLeftUnscaled) {
    // An orthographic view x projection whose near plane is exactly (0, 0, 1, 0).
    Matrix4x4 m = Matrix4x4::Identity();
    m.m[3][3] = 1.0f;
    Frustum f;
    f.ExtractPlanes(m);
    EXPECT_EQ(f.planes[kPlaneNear].c, 1.0f);
    // left = col3 + col0 = (1, 0, 0, 1): length 1, unscaled; far = col3 - col2 = (0, 0, -1, 1).
    EXPECT_EQ(f.planes[kPlaneLeft].a, 1.0f);
    EXPECT_EQ(f.planes[kPlaneLeft].d, 1.0f);
    EXPECT_EQ(f.planes[kPlaneFar].d, 1.0f);

    // A near plane (0, 0, c, 0) keeps its c while c squared is within 0.000001 of 1, else it
    // becomes (0, 0, 1, 0).
    const std::pair<float, float> nearPlanes[] = {{1.0000002f, 1.0000002f},
                                                  {0.9999998f, 0.9999998f},
                                                  {1.000002f, 1.0f},
                                                  {0.999998f, 1.0f},
                                                  {4.0f, 1.0f}};
    for (const auto& [c, expected] : nearPlanes) {
        Matrix4x4 n;
        n.m[2][2] = c;
        n.m[3][3] = 1.0f;
        f.ExtractPlanes(n);
        EXPECT_FLOAT_EQ(f.planes[kPlaneNear].c, expected) << c;
        if (expected != 1.0f) {
            EXPECT_EQ(f.planes[kPlaneNear].c, c); // untouched, not merely close
        }
    }
}

TEST(Frustum, PlanesAreNormalised) {
    const Frustum f = Make(LookAlongZ());
    for (const Plane& p : f.planes) {
        EXPECT_NEAR(p.a * p.a + p.b * p.b + p.c * p.c, 1.0f, 1e-5f);
    }
}

TEST(Frustum, CornersOriginAndBounds) {
    const Frustum f = Make(LookAlongZ());
    EXPECT_NEAR(f.corners[0].z, 1.0f, 1e-4f);   // near
    EXPECT_NEAR(f.corners[7].z, 101.0f, 1e-2f); // far
    EXPECT_NEAR(f.forward.z, 1.0f, 1e-5f);
    for (const Vec3& c : f.corners) {
        const float dx = c.x - f.sphereCentre.x, dy = c.y - f.sphereCentre.y, dz = c.z - f.sphereCentre.z;
        EXPECT_LE(dx * dx + dy * dy + dz * dz, f.radius * f.radius * 1.0001f);
    }
    EXPECT_LE(f.innerRadius, f.radius);
    EXPECT_NEAR(f.boxMax.z, 101.0f, 1e-2f);
}

TEST(Frustum, SingularMatrixKeepsThePreviousCorners) {
    Frustum f = Make(LookAlongZ());
    const Vec3 before = f.corners[5];
    Matrix4x4 singular; // all zero
    f.ComputeCorners(singular);
    EXPECT_EQ(f.corners[5].x, before.x);
    EXPECT_EQ(f.corners[5].z, before.z);
}

} // namespace
