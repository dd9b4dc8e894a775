// Matrix library and cameras: rotations, products in row-vector order, the Gauss-Jordan inverse,
// the 3.141 degree conversion and the projections.
#include "platform/d3d/d3dx9.h"
#include "render/camera.h"
#include "render/matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace renderengine::render;

// Each case holds a rotation factory taking radians and the point that the input reaches after a
// quarter turn.
struct RotationCase {
    const char* name;
    Matrix4x4 (*rotation)(float);
    Vec3 in;
    Vec3 out; // for a quarter turn
};

class RotationTest : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotationTest, QuarterTurnMovesAxesAsRowVectors) {
    const RotationCase& c = GetParam();
    // The quarter turn uses M_PI directly rather than DegreesToRadians, so it is as exact as float
    // allows.
    const float quarter = static_cast<float>(M_PI / 2.0);
    // Points are row vectors multiplied as p times M. A quarter turn about X sends the y axis to
    // z, about Y it sends z to x, and about Z it sends x to y.
    const Vec3 p = TransformPointAffine(c.rotation(quarter), c.in);
    EXPECT_NEAR(p.x, c.out.x, 1e-6f);
    EXPECT_NEAR(p.y, c.out.y, 1e-6f);
    EXPECT_NEAR(p.z, c.out.z, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Axes, RotationTest,
                         ::testing::Values(RotationCase{"X", RotationX, {0, 1, 0}, {0, 0, 1}},
                                           RotationCase{"Y", RotationY, {0, 0, 1}, {1, 0, 0}},
                                           RotationCase{"Z", RotationZ, {1, 0, 0}, {0, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixMath, ProductAppliesTheLeftFactorFirst) {
    // In row-vector order the left factor acts first: the origin moves to (1,0,0), then turns
    // about Z to (0,1,0).
    const Matrix4x4 moveThenTurn =
        MultiplyMatrix(Translation({1, 0, 0}), RotationZ(static_cast<float>(M_PI / 2)));
    const Vec3 p = TransformPointAffine(moveThenTurn, {0, 0, 0});
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
}

TEST(MatrixMath, DegreesUseThreePointOneFourOne) {
    // The conversion uses 3.141f widened to double, not pi. 180 degrees gives exactly that double,
    // and 90 degrees gives 90 times it over 180.
    EXPECT_EQ(DegreesToRadians(180.0), static_cast<double>(3.141f));
    EXPECT_EQ(DegreesToRadians(90.0), 90.0 * 3.1410000324249268 / 180.0);
}

TEST(MatrixMath, InverseOfSingularMatrixFailsAndLeavesOutput) {
    // A zero row makes m singular. out is primed with 42 so the test can show that a failed
    // inverse writes nothing.
    Matrix4x4 m = Matrix4x4::Identity();
    m.m[2][0] = m.m[2][1] = m.m[2][2] = m.m[2][3] = 0.0f; // a zero row
    Matrix4x4 out;
    out.m[1][2] = 42.0f;
    const Matrix4x4 before = out;
    EXPECT_FALSE(MatrixInverse(m, out));
    EXPECT_EQ(out, before);
}

TEST(MatrixMath, InverseUndoesATransform) {
    const Matrix4x4 m =
        MultiplyMatrix(MultiplyMatrix(RotationY(0.7f), RotationX(-0.3f)), Translation({5, -2, 9}));
    Matrix4x4 inv;
    ASSERT_TRUE(MatrixInverse(m, inv));
    const Matrix4x4 product = MultiplyMatrix(m, inv);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << "," << j;
        }
    }
}

TEST(MatrixMath, InverseNeedsRowPivoting) {
    // A zero in the first pivot position: without row exchanges this fails.
    Matrix4x4 m;
    // m swaps the first two axes and scales z by 2. Its first pivot m[0][0] is zero, so the
    // inverse needs a row exchange. The result is the same swap with 0.5 on z.
    m.m[0][1] = 1.0f;
    m.m[1][0] = 1.0f;
    m.m[2][2] = 2.0f;
    m.m[3][3] = 1.0f;
    Matrix4x4 inv;
    ASSERT_TRUE(MatrixInverse(m, inv));
    EXPECT_EQ(inv.m[0][1], 1.0f);
    EXPECT_EQ(inv.m[1][0], 1.0f);
    EXPECT_EQ(inv.m[2][2], 0.5f);
}

TEST(Camera, AtOriginWithoutAnglesHasIdentityViewAndLooksAlongZ) {
    Camera3D camera;
    camera.SetPosition({0, 0, 0});
    camera.SetAngles({0, 0, 0});
    EXPECT_EQ(camera.view, Matrix4x4::Identity());
    EXPECT_EQ(camera.forward.x, 0.0f);
    EXPECT_EQ(camera.forward.y, 0.0f);
    EXPECT_EQ(camera.forward.z, 1.0f);
}

TEST(Camera, NinetyDegreesIsNotAnExactQuarterTurn) {
    Camera3D camera;
    camera.SetAngles({0, 90.0f, 0});
    // The camera's 90 degrees become 90 * 3.141 / 180, which is below pi/2, so the cosine is small
    // but not zero.
    const float angle = static_cast<float>(90.0 * static_cast<double>(3.141f) / 180.0);
    EXPECT_EQ(camera.view.m[0][0], std::cos(angle));
    EXPECT_NE(camera.view.m[0][0], 0.0f);
    EXPECT_EQ(camera.forward.x, std::sin(angle));
}

TEST(Camera, ViewMovesThePositionToTheOrigin) {
    Camera3D camera;
    // For any angles the view maps the camera position to the origin, because the translation by
    // minus the position is applied first.
    camera.SetAngles({30, 45, 10});
    camera.SetPosition({10, 20, -5});
    const Vec3 p = TransformPointAffine(camera.view, camera.position);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
}

TEST(Camera, ViewAndForwardFollowTheirFormulas) {
    struct Case {
        Vec3 angles, position;
    };
    const Case cases[] = {
        {{30, 45, 10}, {10, 20, -5}}, {{-60, 200, 90}, {1, 2, 3}}, {{90, 0, -45}, {0, -7, 0}}};
    for (const Case& c : cases) {
        Camera3D camera;
        camera.SetAngles(c.angles);
        camera.SetPosition(c.position);
        const float ax = static_cast<float>(DegreesToRadians(c.angles.x));
        const float ay = static_cast<float>(DegreesToRadians(c.angles.y));
        const float az = static_cast<float>(DegreesToRadians(c.angles.z));
        // T(-position) x RotationY x RotationX x RotationZ.
        const Matrix4x4 expected = MultiplyMatrix(
            MultiplyMatrix(
                MultiplyMatrix(Translation({-c.position.x, -c.position.y, -c.position.z}), RotationY(ay)),
                RotationX(ax)),
            RotationZ(az));
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                EXPECT_NEAR(camera.view.m[i][j], expected.m[i][j], 1e-5f) << i << "," << j;
            }
        }
        const float sx = std::sin(ax), cx = std::cos(ax), sy = std::sin(ay), cy = std::cos(ay);
        const float sz = std::sin(az), cz = std::cos(az);
        // Forward is checked against closed forms in the sines and cosines of the three converted
        // angles.
        EXPECT_FLOAT_EQ(camera.forward.x, cy * sx * sz + cx * sy);
        EXPECT_FLOAT_EQ(camera.forward.y, -sx * cz);
        EXPECT_FLOAT_EQ(camera.forward.z, cx * cy - sx * sz * sy);
    }
}

TEST(Projection, PerspectiveValues) {
    Camera3D camera;
    // Field of view 90, aspect 0.75, near 1, far 1001.
    camera.CreateProjection(90.0f, 0.75f, 1.0f, 1001.0f);
    const Matrix4x4& m = camera.projection->matrix;
    const float half = static_cast<float>(90.0 * static_cast<double>(3.141f) / 180.0 * 0.5);
    // yScale is the cotangent of half the field of view, using the same 3.141 conversion as the
    // camera.
    const float yScale = std::cos(half) / std::sin(half);
    EXPECT_EQ(m.m[1][1], yScale);
    // The aspect multiplies the x scale here: m[0][0] = yScale * 0.75.
    EXPECT_EQ(m.m[0][0], yScale * 0.75f);
    // far/(far-near) = 1001/1000 = 1.001 and -near*far/(far-near) = -1.001. m[2][3] = 1 copies z
    // into w, and m[3][3] = 0.
    EXPECT_FLOAT_EQ(m.m[2][2], 1.001f);
    EXPECT_FLOAT_EQ(m.m[3][2], -1.001f);
    EXPECT_EQ(m.m[2][3], 1.0f);
    EXPECT_EQ(m.m[3][3], 0.0f);
    auto* p3 = dynamic_cast<Projection3D*>(camera.projection);
    ASSERT_NE(p3, nullptr);
    EXPECT_EQ(p3->fieldOfView, 90.0f);
    // params keep the near plane at index 2 and the far plane at index 3.
    EXPECT_EQ(p3->params[2], 1.0f);
    EXPECT_EQ(p3->params[3], 1001.0f);
}

TEST(Projection, OrthographicKindsMapTheBoxToClipSpace) {
    Camera2D flat;
    CameraIso iso;
    flat.CreateProjection(1024, 768, 0, 100);
    iso.CreateProjection(1024, 768, 0, 100);
    // The flat and iso cameras build identical matrices. The point (512,384,100), at half the
    // width and height and at the far depth, lands on (1,1,1).
    EXPECT_EQ(flat.projection->matrix, iso.projection->matrix);
    const Vec3 corner = TransformPoint(flat.projection->matrix, {512, 384, 100});
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    EXPECT_FLOAT_EQ(corner.z, 1.0f);
    EXPECT_EQ(flat.projection->params[0], 1024.0f);
}

TEST(D3DXMath, InverseOfSingularMatrixGivesNull) {
    D3DXMATRIX m;
    D3DXMATRIX out;
    // The test relies on the default-built m being singular; the inverse then returns null even
    // with a null determinant pointer.
    EXPECT_EQ(D3DXMatrixInverse(&out, nullptr, &m), nullptr);
}

} // namespace
