// Quads and 3D lines on the recording device: what they draw and that the device state,
// including the device's copy of the world matrix, is as before afterwards.

#include "render/line3d.h"
#include "render/quad.h"
#include "render/texture.h"

#include "render_2d_fixture.h"

namespace {

using renderengine::render::Matrix4x4;
using renderengine::render::QuadVertex2D;
using renderengine::render::QuadVertex2DTextured;
using renderengine::render::RenderLine3D;
using renderengine::render::RenderQuad2D;
using renderengine::render::RenderQuad3D;

using QuadTest = kbtest::RecordingFixture;

// Pairs a render state with the value the tests set before drawing and expect to find again once
// the draw has finished.
struct StateProbe {
    D3DRENDERSTATETYPE state;
    DWORD before;
};

// The 2D quad draw is checked below to use ZENABLE 0 and ALPHABLENDENABLE 1, which differ from
// these values. So if the draw left either state behind, ExpectProbes would catch it.
const StateProbe kProbes[] = {
    {D3DRS_ZENABLE, TRUE},          {D3DRS_ZWRITEENABLE, TRUE}, {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_LIGHTING, TRUE},     {D3DRS_DESTBLEND, D3DBLEND_ZERO},
};

// Call this before the code under test and before the SetFVF(0x112) that goes with it, so the
// state ExpectProbes compares against is known.
void SetProbes(IDirect3DDevice9* d) {
    for (const StateProbe& p : kProbes) {
        d->SetRenderState(p.state, p.before);
    }
}

// Reads each probe back and tags any failure with the label in what. The FVF check expects 0x112,
// so it only holds in tests that called SetFVF(0x112) after SetProbes.
void ExpectProbes(IDirect3DDevice9* d, const char* what) {
    for (const StateProbe& p : kProbes) {
        // Starts at a value that matches none of the probes, so a GetRenderState call that writes
        // nothing fails the comparison.
        DWORD value = 0xDEAD;
        d->GetRenderState(p.state, &value);
        EXPECT_EQ(value, p.before) << what << ": state " << p.state;
    }
    DWORD fvf = 0;
    d->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x112u) << what;
}

TEST_F(QuadTest, ScreenQuadDrawsWithoutDepthAndRestoresState) {
    SetProbes(d3d);
    d3d->SetFVF(0x112);
    // The four corners of a 10 × 10 square in x, y, z, rhw and colour order. Every corner has the
    // same colour, with alpha 0x80.
    const QuadVertex2D plain[4] = {{0, 0, 0.5f, 1, 0x80FF0000},
                                   {10, 0, 0.5f, 1, 0x80FF0000},
                                   {10, 10, 0.5f, 1, 0x80FF0000},
                                   {0, 10, 0.5f, 1, 0x80FF0000}};
    RenderQuad2D quad(plain);
    quad.Render(device.get(), nullptr);
    // Asserted, so that the Draws()[0] index below is in range.
    ASSERT_EQ(recording->Draws().size(), 1u);
    const auto& draw = recording->Draws()[0];
    EXPECT_EQ(draw.type, D3DPT_TRIANGLEFAN);
    // A fan of four vertices makes 4 - 2 = 2 triangles.
    EXPECT_EQ(draw.primitiveCount, 2u);
    // Five 4-byte fields per QuadVertex2D give a stride of 20. Going from 20 to 28 for the
    // textured vertex below adds one pair of texture coordinates.
    EXPECT_EQ(draw.stride, 20u);
    EXPECT_EQ(draw.fvf, 0x44u);
    EXPECT_EQ(draw.renderStates[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(draw.renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(draw.stageStates[0][D3DTSS_COLOROP], D3DTOP_SELECTARG2);
    ExpectProbes(d3d, "2D quad");

    // The vertices are all zero because only their type matters here: RenderQuad2D picks the
    // textured layout from the vertex type, as IsTextured confirms.
    const QuadVertex2DTextured textured[4] = {};
    RenderQuad2D texturedQuad(textured);
    EXPECT_TRUE(texturedQuad.IsTextured());
    // The log is cleared so that Draws()[0] is the textured quad's draw, not the plain one.
    recording->ClearLog();
    texturedQuad.Render(device.get(), nullptr);
    EXPECT_EQ(recording->Draws()[0].fvf, 0x144u);
    EXPECT_EQ(recording->Draws()[0].stride, 28u);
}

TEST_F(QuadTest, WorldQuadRestoresTheWorldCopyWithTheStateBlock) {
    SetProbes(d3d);
    d3d->SetFVF(0x112);
    Matrix4x4 before = Matrix4x4::Identity();
    // m[3][0] is the x translation. A value of 7 marks the old world so it can be told apart from
    // the quad's x of 100.
    before.m[3][0] = 7.0f;
    device->SetWorld(before);

    RenderQuad3D quad;
    quad.position = {100, 0, 50};
    quad.angleY = 0.5f;
    // With depthWrite at 0, the draw shows ZWRITEENABLE 0 while ZENABLE stays 1, even though the
    // probe had set both to TRUE.
    quad.depthWrite = 0;
    quad.SetRotation(0, 0, 90);
    quad.Render(device.get(), nullptr);

    ASSERT_EQ(recording->Draws().size(), 1u);
    const auto& draw = recording->Draws()[0];
    EXPECT_EQ(draw.fvf, 0x42u);
    EXPECT_EQ(draw.stride, 24u);
    EXPECT_EQ(draw.renderStates[D3DRS_ZENABLE], 1u);
    EXPECT_EQ(draw.renderStates[D3DRS_ZWRITEENABLE], 0u);
    EXPECT_EQ(draw.stageStates[0][D3DTSS_TEXTURETRANSFORMFLAGS], D3DTTFF_COUNT2);
    // The quad's position (100, 0, 50) lands in the translation row of the world matrix the draw
    // used.
    EXPECT_FLOAT_EQ(draw.world.m[3][0], 100.0f);
    EXPECT_FLOAT_EQ(draw.world.m[3][2], 50.0f);
    // Rotation by 90 degrees about Z in the texture matrix, converted with pi / 180: with the
    // cameras' 3.141 / 180 the cosine would be left at 3e-4.
    EXPECT_NEAR(draw.texture0.m[0][1], 1.0f, 1e-6f);
    // At 90 degrees, cos is 0 in m[0][0] and m[1][1], while sin is 1 in m[0][1].
    EXPECT_NEAR(draw.texture0.m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(draw.texture0.m[1][1], 0.0f, 1e-6f);

    // Afterwards both the device's world transform and its copy are the old world again.
    EXPECT_EQ(device->world, before);
    D3DMATRIX world{};
    // This reads the real D3D world transform, not the device's copy. Getting 7 back shows the
    // transform itself was restored.
    d3d->GetTransform(D3DTS_WORLD, &world);
    EXPECT_FLOAT_EQ(world.m[3][0], 7.0f);
    ExpectProbes(d3d, "3D quad");
}

// With no points, Render creates no ID3DXLine and records no draw.
TEST_F(QuadTest, LineWithoutPointsMakesNothing) {
    RenderLine3D line;
    line.Render(device.get());
    EXPECT_EQ(line.line, nullptr);
    EXPECT_TRUE(recording->Draws().empty());
}

TEST_F(QuadTest, LinePatternsCutDashes) {
    ID3DXLine* line = nullptr;
    // Created on the recording device so each Draw call is logged; it is released at the end of
    // the test.
    ASSERT_EQ(D3DXCreateLine(d3d, &line), D3D_OK);
    struct Case {
        DWORD pattern;
        float scale;
        UINT triangles;
    };
    // 64 pixels along two segments of 32.
    const Case cases[] = {
        {0xFFFFFFFF, 1.0f, 4}, // solid: one quad per segment
        {0x0000FFFF, 1.0f, 4}, // 16 on, 16 off, twice
        {0x0000FFFF, 2.0f, 2}, // 32 on, then 32 off
        {0x55555555, 8.0f, 8}, // every other run of 8 pixels
        {0x00000000, 1.0f, 0},
    };
    const D3DXVECTOR2 points[3] = {{0, 10}, {32, 10}, {64, 10}};
    for (const Case& c : cases) {
        recording->ClearLog();
        line->SetPattern(c.pattern);
        line->SetPatternScale(c.scale);
        line->Draw(points, 3, 0xFFFFFFFF);
        // When no draw was recorded, the count is 0, which is what the all-zero pattern case
        // expects.
        const UINT triangles = recording->Draws().empty() ? 0 : recording->Draws()[0].primitiveCount;
        EXPECT_EQ(triangles, c.triangles) << std::hex << c.pattern;
    }
    line->Release();
}

TEST_F(QuadTest, LineIsBuiltFromTrianglesOfItsWidth) {
    SetProbes(d3d);
    d3d->SetFVF(0x112);
    RenderLine3D line;
    // Three points make two segments, one along x and one along y, in the z = 0.5 plane.
    line.points = {{-10, 0, 0.5f}, {10, 0, 0.5f}, {10, 10, 0.5f}};
    line.width = 3.0f;
    line.colour = 0xC0FFFF00;
    line.Render(device.get()); // identity view and projection: clip space is the world
    ASSERT_NE(line.line, nullptr);
    // Render switches antialiasing off on the line it creates.
    EXPECT_EQ(line.line->GetAntialias(), FALSE);
    ASSERT_EQ(recording->Draws().size(), 1u);
    const auto& draw = recording->Draws()[0];
    EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.primitiveCount, 4u); // two segments, two triangles each
    EXPECT_EQ(draw.renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    // Five 4-byte fields in this order, used to read the recorded vertex bytes back as vertices.
    struct LineVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    // Every vertex carries the line's colour, including its 0xC0 alpha, which is why alpha
    // blending is on for the draw.
    for (const LineVertex& v : kbtest::RecordedVertices<LineVertex>(draw)) {
        EXPECT_EQ(v.colour, 0xC0FFFF00u);
    }
    ExpectProbes(d3d, "line");

    // Resource creation now fails. RenderLine3D then keeps line null, and TearDown resets the
    // config afterwards.
    platform::d3d::RecordingConfig().failCreateResources = true;
    RenderLine3D failing;
    // Uses the same points as the working line, so the only difference is the failing creation.
    failing.points = line.points;
    failing.Render(device.get());
    EXPECT_EQ(failing.line, nullptr);
}

} // namespace
