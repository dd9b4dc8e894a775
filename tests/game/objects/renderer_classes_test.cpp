// The four renderer classes on the recording device: the visual each builds from its records and
// what it draws; and a crate completing its goal after the goal's sprites and effects were
// queued (the deleted sprites and effects must have left their queues).

#include "game/level.h"
#include "game/objects/anim_sprite_renderer.h"
#include "game/objects/deko_object.h"
#include "game/objects/line_electric_renderer.h"
#include "game/objects/object_database.h"
#include "game/objects/quad_tex_trans_renderer.h"
#include "game/objects/terrain_quad_renderer.h"
#include "level_fixture.h"
#include "platform/d3d/recording_device.h"
#include "render/line3d.h"
#include "render/particle_effect.h"
#include "render/quad.h"
#include "render/sprite.h"
#include "render/sprite_batch.h"

#include <gtest/gtest.h>

namespace {

using namespace game::ingame::objects;

// Each test loads its own object document into db_ and draws on the recording device, whose draw
// list Draws counts.
class RendererClasses : public testing::Test {
protected:
    // Loads one object with editor ID 1 holding the given renderer element and returns its first
    // renderer data. The reference points into db_.
    const ObjectRenderer& Data(const std::string& renderer) {
        EXPECT_TRUE(LoadObjectsDocument(
            db_, gametest::ParseXml("<objects><object editorID=\"1\">" + renderer + "</object></objects>")));
        return *FindObjectDataOrNull(db_, 1)->rendererData.at(0);
    }
    // Counts the recorded draws of one kind. This relies on the rig's device being the recording
    // device.
    std::size_t Draws(platform::d3d::DrawRecord::Kind kind) const {
        std::size_t n = 0;
        for (const auto& draw : platform::d3d::AsRecording(rig_.device->GetD3DDevice())->Draws()) {
            n += draw.kind == kind ? 1 : 0;
        }
        return n;
    }

    gametest::TempFolder folder_;
    gametest::TestDevice rig_{true, 320, 240};
    ObjectDatabase db_;
};

TEST_F(RendererClasses, AnimatedSpritesTakeTheirRecordOrTheRenderersDefaults) {
    const ObjectRenderer& data = Data(R"(<renderer name="animatedSprite" type="normalflat" texSplittX="4"
        texSplittY="2" centerX="3" centerY="4" rotateX="90">
        <shape type="1" asset="20-0-0-0" texSplittX="8" centerX="7"/>
        <shape type="1" asset="21-0-0-0" rotZ="0.001"/></renderer>)");
    struct Case {
        std::int32_t variant, shapeType;
        bool textured;
        std::int32_t columns, rows;
        Vec3 centre, angles;
    };
    // Variant 0 takes the first type-1 shape: its texSplittX 8 replaces the renderer's 4 while the
    // rows stay 2. Its centerX alone makes the centre (7, 0), dropping the renderer's y of 4.
    // Variant 1's rotZ replaces the {90, 45, 0} the other cases get. Shape type 0 has no record,
    // so the sprite has no texture and takes the renderer's values.
    const Case cases[] = {
        {0, 1, true, 8, 2, {7, 0, 0}, {90, 45, 0}},
        {1, 1, true, 4, 2, {3, 4, 0}, {0, 0, 0.001f}},
        {0, 0, false, 4, 2, {3, 4, 0}, {90, 45, 0}},
    };
    for (const Case& c : cases) {
        // Each case works on a fresh copy, so the loaded data itself never gets a visual.
        std::unique_ptr<ObjectRenderer> copy = data.Copy();
        auto& renderer = static_cast<AnimSpriteRenderer&>(*copy);
        renderer.position = {10.0f, 0.0f, 20.0f};
        renderer.CreateVisual(rig_.device, c.variant, c.shapeType);
        ASSERT_NE(renderer.sprite, nullptr);
        const renderengine::render::Sprite& sprite = *renderer.sprite;
        EXPECT_EQ(sprite.texture != nullptr, c.textured) << c.variant;
        EXPECT_EQ(sprite.columns, c.columns) << c.variant;
        EXPECT_EQ(sprite.rows, c.rows) << c.variant;
        EXPECT_EQ(sprite.centre.x, c.centre.x) << c.variant;
        EXPECT_EQ(sprite.centre.y, c.centre.y) << c.variant;
        EXPECT_EQ(sprite.angles.x, c.angles.x) << c.variant;
        EXPECT_EQ(sprite.angles.y, c.angles.y) << c.variant;
        EXPECT_EQ(sprite.angles.z, c.angles.z) << c.variant;
        EXPECT_EQ(sprite.depthBatch, 0);
        EXPECT_EQ(sprite.noDepthBatch, 1);
        EXPECT_EQ(sprite.depthWrite, 0);
        // A disabled renderer queues nothing. An enabled one queues a no-depth sprite only when it
        // has a texture. The flush empties the queue so the next case counts from zero.
        renderer.enabled = 0;
        renderer.Draw(rig_.device, 0.0);
        EXPECT_EQ(renderengine::render::QueuedNoDepthSprites(), 0u) << "disabled";
        renderer.enabled = 1;
        renderer.Draw(rig_.device, 0.0);
        EXPECT_EQ(renderengine::render::QueuedNoDepthSprites(), c.textured ? 1u : 0u) << "needs a texture";
        renderengine::render::FlushNoDepthSpriteBatch(rig_.device);
    }
}

TEST_F(RendererClasses, ScrollingQuadsMoveTheirTextureByDt) {
    const ObjectRenderer& data = Data(R"(<renderer name="quad3d_textrans">
        <shape type="0" asset="22-0-0-0"/>
        <quad type="0" minx="-16" miny="-8" maxx="16" maxy="8" rotX="90" texmoveU="0.5" offsetY="1"/>
        <quad type="1" minx="-1" maxx="1"/><quad type="0" minx="0" maxx="4" maxz="2"/></renderer>)");
    std::unique_ptr<ObjectRenderer> copy = data.Copy();
    auto& renderer = static_cast<QuadTexTransRenderer&>(*copy);
    renderer.position = {100.0f, 5.0f, 50.0f};
    renderer.CreateVisual(rig_.device, 0, 0);
    // Only the two type-0 quads are built for variant 0; the type-1 quad is skipped.
    ASSERT_EQ(renderer.engineQuads.size(), 2u);
    ASSERT_NE(renderer.texture, nullptr);
    renderengine::render::RenderQuad3D& quad = *renderer.engineQuads[0].quad;
    // The height is the renderer's 5 plus the record's offsetY of 1. The angle is already in
    // radians.
    EXPECT_EQ(quad.position.y, 6.0f);
    EXPECT_FLOAT_EQ(quad.angleX, 90.0f * kRendererDegreesToRadians);
    EXPECT_EQ(quad.Vertices()[1].y, 8.0f);
    EXPECT_EQ(quad.Vertices()[2].u, 1.0f);
    // texmoveU 0.5 × 2 s shifts every u by 1, so 0 becomes 1 and 1 becomes 2. Each built quad is
    // drawn once as a user-pointer primitive.
    renderer.Draw(rig_.device, 2.0);
    EXPECT_FLOAT_EQ(quad.Vertices()[0].u, 1.0f) << "a whole repeat after two seconds at 0.5";
    EXPECT_FLOAT_EQ(quad.Vertices()[2].u, 2.0f);
    EXPECT_EQ(Draws(platform::d3d::DrawRecord::PrimitiveUP), 2u);
}

TEST_F(RendererClasses, ElectricLinesJitterBetweenTheirEnds) {
    const ObjectRenderer& data = Data(R"(<renderer name="line3d_electric">
        <line type="0" startx="0" endx="40" starty="10" endy="10" segment="4" amplitude="10" a="128" r="255" g="64"
              alphacolor="96" width="2" alphawidth="6"/>
        <line type="1" endx="5"/></renderer>)");
    // a 128 gives the top byte 0x80 and r 255 gives 0xFF. g 64 fills both the green and the blue
    // byte with 0x40. The no-alpha copy clears the top byte.
    EXPECT_EQ(data.lines[0].colour, 0x80FF4040u);
    EXPECT_EQ(data.lines[0].colourNoAlpha, 0x00FF4040u);
    std::unique_ptr<ObjectRenderer> copy = data.Copy();
    auto& renderer = static_cast<LineElectricRenderer&>(*copy);
    renderer.CreateVisual(rig_.device, 0, 0);
    ASSERT_EQ(renderer.engineLines.size(), 1u);
    // The type-1 line is not built for variant 0 and keeps -1 as its engine line index.
    EXPECT_EQ(renderer.lines[1].engineLine, -1);
    renderer.Draw(rig_.device, 0.016);
    const renderengine::render::RenderLine3D& line = *renderer.engineLines[0];
    // Four segments give five points. The ends stay at x 0 and 40, and the inner points sit at 10,
    // 20 and 30. Each inner point is moved by at most half the amplitude of 10 around y 10.
    ASSERT_EQ(line.points.size(), 5u);
    EXPECT_EQ(line.points[0].x, 0.0f);
    EXPECT_EQ(line.points[4].x, 40.0f);
    for (int i = 1; i < 4; ++i) {
        EXPECT_FLOAT_EQ(line.points[static_cast<std::size_t>(i)].x, 10.0f * static_cast<float>(i));
        EXPECT_GE(line.points[static_cast<std::size_t>(i)].y, 5.0f);
        EXPECT_LE(line.points[static_cast<std::size_t>(i)].y, 15.0f);
    }
    // After Draw the line carries the main colour and width, not the alphacolor 96 or alphawidth
    // 6.
    EXPECT_EQ(line.colour, 0x80FF4040u) << "the line pass comes last";
    EXPECT_EQ(line.width, 2.0f);
}

TEST_F(RendererClasses, GroundQuadsCoverTheirTilesWithTheirOwnExtent) {
    const ObjectRenderer& data = Data(
        R"(<renderer name="terrainQuad" tilesPerTexture="2"><shape type="0" asset="23-0-0-0"/></renderer>)");
    struct Case {
        std::int32_t tilesX, tilesZ, sizeX, sizeZ;
    };
    // Zero tiles is sized as one tile, 32 by 32. Three by two gives 96 by 64, at 32 units a tile.
    for (const Case& c : {Case{0, 1, 32, 32}, Case{3, 2, 96, 64}}) {
        std::unique_ptr<ObjectRenderer> copy = data.Copy();
        auto& renderer = static_cast<TerrainQuadRenderer&>(*copy);
        renderer.position = {200.0f, 0.0f, 100.0f};
        renderer.Rebuild(rig_.device, c.tilesX, c.tilesZ, nullptr);
        std::int32_t sx = 0;
        std::int32_t sz = 0;
        renderer.GetSize(sx, sz);
        EXPECT_EQ(sx, c.sizeX);
        EXPECT_EQ(sz, c.sizeZ);
        ASSERT_NE(renderer.groundQuad, nullptr);
        const renderengine::render::QuadVertex3D* v = renderer.groundQuad->Vertices();
        // The quad is centred on the renderer, running from -size/2 to +size/2. u is x / 64, that
        // is 32 units a tile times tilesPerTexture 2.
        EXPECT_EQ(v[0].x, -c.sizeX / 2.0f);
        EXPECT_EQ(v[2].z, c.sizeZ / 2.0f);
        EXPECT_FLOAT_EQ(v[0].u, -c.sizeX / 2.0f / 64.0f);
        EXPECT_FLOAT_EQ(v[2].u, c.sizeX / 2.0f / 64.0f);
        EXPECT_EQ(renderer.groundQuad->depthWrite, 0);
    }
    EXPECT_EQ(static_cast<const TerrainQuadRenderer&>(data).sizeX, 0) << "the data is never sized";
}

TEST_F(RendererClasses, ACrateCompletingItsQueuedGoalLeavesNothingDeletedInTheQueues) {
    LevelRecord record = gametest::MakeLevelRecord();
    LevelFile file = MakeFlatLevelFile(8, 8);
    file.objects = {gametest::Object(gametest::kCrateGoal, 48, 48),
                    gametest::Object(gametest::kCrate, 48, 52)};
    file.objectCount = 2;
    std::unique_ptr<Level> level = gametest::BuildLevel(folder_, file, &record, rig_.device);
    auto* goal = static_cast<DekoObject*>(level->objects[0]);
    auto* crate = static_cast<DekoObject*>(level->objects[1]);
    // The crate at z 52 sorts ahead of the goal at z 48.
    ASSERT_EQ(DekoList().front(), crate) << "sorted by depth: the crate (larger z) first";
    // The goal is drawn (its sprite and effect queued), then the crate arrives and completes it,
    // which replaces the goal's sprites and effects; the level then flushes its queues.
    goal->Draw(rig_.device, 0.016);
    EXPECT_EQ(renderengine::render::QueuedDepthSprites(), 1u);
    EXPECT_EQ(renderengine::render::QueuedParticleEffectCount(), 1u);
    // Moving the crate onto the goal and updating it completes the goal. The queues must then hold
    // nothing of the goal's replaced sprite or effect.
    crate->MoveTo(goal);
    crate->Update(0.1);
    ASSERT_TRUE(goal->completed);
    EXPECT_EQ(renderengine::render::QueuedDepthSprites(), 0u);
    EXPECT_EQ(renderengine::render::QueuedParticleEffectCount(), 0u);
    // After the level renders, the effect queue is still empty.
    level->Render(0.016);
    EXPECT_EQ(renderengine::render::QueuedParticleEffectCount(), 0u);
}

} // namespace
