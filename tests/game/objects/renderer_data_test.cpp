// The renderer elements of "objects.xml" as renderer data: the element's own attributes and its
// shape, animation, particle, quad and line records.

#include "../game_test_support.h"
#include "core/crc32.h"
#include "game/objects/object_database.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace game::ingame::objects;

// Every test loads into the same db_. The loops that reload editor ID 1 need each load to yield
// the new record. Refused values are reported in the trace that folder_ reads back.
class RendererData : public testing::Test {
protected:
    // The renderer data of one renderer element (a class word is added when it has none).
    const ObjectRenderer& LoadRenderer(const std::string& attributes, const std::string& children = "") {
        // An element without a name attribute gets animatedSprite, so tests of element attributes
        // need not name a class.
        const std::string name =
            attributes.find("name=") == std::string::npos ? "name=\"animatedSprite\" " : "";
        EXPECT_TRUE(LoadObjectsDocument(db_, gametest::ParseXml("<objects><object editorID=\"1\"><renderer " +
                                                                name + attributes + ">" + children +
                                                                "</renderer></object></objects>")));
        const ObjectData* data = FindObjectDataOrNull(db_, 1);
        // If loading fails, this static default is returned so the test can continue past its
        // recorded failure.
        static const ObjectRenderer none;
        if (data == nullptr || data->rendererData.empty()) {
            ADD_FAILURE() << "no renderer data";
            return none;
        }
        return *data->rendererData[0];
    }

    gametest::TempFolder folder_;
    ObjectDatabase db_;
};

TEST_F(RendererData, AnElementWithoutAttributesHasTheFileDefaults) {
    const ObjectRenderer& r = LoadRenderer("");
    EXPECT_EQ(r.GetName(), "animatedSprite");
    EXPECT_EQ(r.GetType(), "");
    EXPECT_EQ(r.columns, 1);
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(r.tilesPerTexture, 1);
    EXPECT_EQ(r.billboard, 1);
    EXPECT_EQ(r.zEnable, 1);
    EXPECT_EQ(r.enabled, 1);
    EXPECT_EQ(r.rotateX, 0.0f);
    EXPECT_EQ(r.centre.x, 0.0f);
    EXPECT_EQ(r.centre.y, 0.0f);
    EXPECT_EQ(r.centre.z, 0.0f);
    EXPECT_EQ(r.screenX, 1);
    EXPECT_EQ(r.screenY, 1);
    EXPECT_TRUE(r.quads.empty());
    EXPECT_TRUE(r.lines.empty());
}

TEST_F(RendererData, ElementAttributesAreRead) {
    const ObjectRenderer& r = LoadRenderer(R"(name="terrainQuad" type="shadow" texSplittX="4" texSplittY="2"
        tilesPerTexture="3" nobillboard="1" zEnable="0" enable="0" centerX="16" centerY="24" rotateX="-30"
        screenX="64" screenY="70")");
    // nobillboard="1" sets billboard to 0, the inverse of its attribute, and enable is read into
    // enabled.
    EXPECT_EQ(r.name, "terrainQuad");
    EXPECT_EQ(r.type, "shadow");
    EXPECT_EQ(r.columns, 4);
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.tilesPerTexture, 3);
    EXPECT_EQ(r.billboard, 0);
    EXPECT_EQ(r.zEnable, 0);
    EXPECT_EQ(r.enabled, 0);
    EXPECT_EQ(r.centre.x, 16.0f);
    EXPECT_EQ(r.centre.y, 24.0f);
    EXPECT_EQ(r.rotateX, -30.0f);
    EXPECT_EQ(r.screenX, 64);
    EXPECT_EQ(r.screenY, 70);
}

TEST_F(RendererData, SheetSizesOfZeroOrBelowAreRefused) {
    struct Case {
        const char* attributes;
        std::int32_t columns, rows, tiles;
    };
    // Zero, negative and unparsable sheet sizes all keep the default of 1. In the last case the
    // unparsable texSplittX is dropped while texSplittY 5 is still read.
    const Case cases[] = {
        {"texSplittX=\"0\"", 1, 1, 1},
        {"texSplittY=\"-3\"", 1, 1, 1},
        {"tilesPerTexture=\"0\"", 1, 1, 1},
        {"texSplittX=\"x\" texSplittY=\"5\"", 1, 5, 1},
    };
    for (const Case& c : cases) {
        const ObjectRenderer& r = LoadRenderer(c.attributes);
        EXPECT_EQ(r.columns, c.columns) << c.attributes;
        EXPECT_EQ(r.rows, c.rows) << c.attributes;
        EXPECT_EQ(r.tilesPerTexture, c.tiles) << c.attributes;
    }
    const ObjectRenderer& r =
        LoadRenderer("", R"(<shape texSplittX="-2" texSplittY="0"><anim texSplittY="-1"/></shape>)");
    RendererShape shape;
    ASSERT_TRUE(r.GetShape(0, 0, shape));
    EXPECT_EQ(shape.columns, 0);
    EXPECT_EQ(shape.rows, 0);
    EXPECT_EQ(shape.animations.at(0).rows, 0);
    const std::string trace = folder_.TraceText();
    // The renderer refuses values not above 0, while the shape refuses only values below 0, as the
    // two trace wordings show.
    EXPECT_NE(trace.find("renderer texSplittX 0 not above 0; refused"), std::string::npos) << trace;
    EXPECT_NE(trace.find("renderer tilesPerTexture 0 not above 0; refused"), std::string::npos) << trace;
    EXPECT_NE(trace.find("texSplittX -2 below 0; refused"), std::string::npos) << trace;
}

TEST_F(RendererData, ShapeRecordsAreFiledByTypeWithTheirDefaults) {
    const ObjectRenderer& r = LoadRenderer("", R"(
        <shape/>
        <shape type="2" asset="7-0-0-0" rotX="10" rotY="20" rotZ="0.001" centerX="5" scaleX="2" scaleZ="3"
               shotX="1" shotY="12" shotZ="20" shotSpeed="500" texSplittX="4"/>
        <shape type="2" centerY="9"/>
        <shape type="10"/><shape type="-1"/>)");
    // Shapes are found by type and by index among the records of that type. The bare shape is type
    // 0, index 0.
    RendererShape s;
    ASSERT_TRUE(r.GetShape(0, 0, s));
    EXPECT_EQ(s.type, 0);
    EXPECT_TRUE(s.texture.IsNull());
    EXPECT_EQ(s.rotation.x, 0.0f);
    EXPECT_EQ(s.scale.x, 1.0f);
    EXPECT_EQ(s.scale.y, 1.0f);
    EXPECT_EQ(s.scale.z, 1.0f);
    EXPECT_EQ(s.shotSpeed, 0.0f);
    EXPECT_EQ(s.hasCentre, 0);
    EXPECT_EQ(s.columns, 0);
    EXPECT_EQ(s.rows, 0);
    // In the first type-2 record the rotation stays in degrees, unlike quad and line rotations.
    // Scale y keeps its 1, and texSplittX alone leaves rows at 0.
    ASSERT_TRUE(r.GetShape(2, 0, s));
    EXPECT_EQ(s.texture.w[0], 7u);
    EXPECT_EQ(s.rotation.y, 20.0f) << "degrees in the shape record";
    EXPECT_EQ(s.rotation.z, 0.001f);
    EXPECT_EQ(s.hasCentre, 1);
    EXPECT_EQ(s.centre.x, 5.0f);
    EXPECT_EQ(s.centre.y, 0.0f);
    EXPECT_EQ(s.scale.x, 2.0f);
    EXPECT_EQ(s.scale.y, 1.0f);
    EXPECT_EQ(s.scale.z, 3.0f);
    EXPECT_EQ(s.shotOffset.y, 12.0f);
    EXPECT_EQ(s.shotOffset.z, 20.0f);
    EXPECT_EQ(s.shotSpeed, 500.0f);
    EXPECT_EQ(s.columns, 4);
    EXPECT_EQ(s.rows, 0) << "the renderer's rows stay";
    ASSERT_TRUE(r.GetShape(2, 1, s));
    EXPECT_EQ(s.hasCentre, 1) << "centerY alone also marks the centre";
    struct Miss {
        int type, index;
    };
    // The misses: type 1 has no record, type 2 has only two, types 10 and -1 were refused on load,
    // and a negative index finds nothing.
    for (const Miss& m : {Miss{1, 0}, Miss{2, 2}, Miss{10, 0}, Miss{-1, 0}, Miss{0, -1}}) {
        EXPECT_FALSE(r.GetShape(m.type, m.index, s)) << m.type << "/" << m.index;
    }
    EXPECT_NE(folder_.TraceText().find("renderer shape type 10 outside 0..9; refused"), std::string::npos);
}

TEST_F(RendererData, AnimationsAndParticleAttachments) {
    const ObjectRenderer& r = LoadRenderer("", R"(<shape>
        <anim name="idle" texSplittX="8" centerX="3"><asset asset="1-0-0-0"/><asset/><asset asset="2-0-0-0"/>
          <particle name="hit" asset="4-0-0-0" x="1" y="2" z="3" fixpos="yes" scale="12"/></anim>
        <anim/>
        <particle asset="5-0-0-0"/>
      </shape>)");
    RendererShape s;
    ASSERT_TRUE(r.GetShape(0, 0, s));
    ASSERT_EQ(s.animations.size(), 2u);
    const RendererAnim& idle = s.animations[0];
    EXPECT_EQ(idle.name, "idle");
    ASSERT_EQ(idle.textures.size(), 2u) << "a null texture is left out";
    // The second kept texture comes from the third entry, asset 2.
    EXPECT_EQ(idle.textures[1].w[0], 2u);
    EXPECT_EQ(idle.columns, 8);
    EXPECT_EQ(idle.rows, 0);
    EXPECT_EQ(idle.centreX, 3.0f);
    EXPECT_EQ(idle.centreY, 0.0f);
    ASSERT_EQ(idle.attachments.size(), 1u);
    const ParticleAttachment& hit = idle.attachments[0];
    // A named attachment is keyed by the CRC-32 of its name; an unnamed one keeps 0.
    EXPECT_EQ(hit.nameId, core::Crc32String("hit"));
    EXPECT_EQ(hit.asset.w[0], 4u);
    EXPECT_EQ(hit.offset.x, 1.0f);
    EXPECT_EQ(hit.offset.y, 2.0f);
    EXPECT_EQ(hit.offset.z, 3.0f);
    // fixpos="yes" reads as 1. Scale 12 replaces the default 32 seen on the shape's own
    // attachment.
    EXPECT_EQ(hit.fixpos, 1);
    EXPECT_EQ(hit.scale, 12.0f);
    EXPECT_EQ(s.animations[1].name, "");
    EXPECT_TRUE(s.animations[1].textures.empty());
    // A particle placed directly under the shape is kept apart from those under its animations.
    ASSERT_EQ(s.attachments.size(), 1u);
    EXPECT_EQ(s.attachments[0].nameId, 0u);
    EXPECT_EQ(s.attachments[0].fixpos, 0) << "without fixpos the particles stay in the world";
    EXPECT_EQ(s.attachments[0].scale, 32.0f);
}

TEST_F(RendererData, QuadRecordsTurnDegreesIntoRadiansAndGiveTheirVariantsBounds) {
    const ObjectRenderer& r = LoadRenderer("name=\"quad3d_textrans\"", R"(
        <quad minx="-16" miny="-16" maxx="16" maxy="16" rotX="90" rotY="180" texmoveU="0.5" offsetY="1"/>
        <quad type="1" minx="-1" maxz="7"/>
        <quad type="1" minx="-99"/>)");
    ASSERT_EQ(r.quads.size(), 3u);
    const RendererQuad& q = r.quads[0];
    EXPECT_EQ(q.type, 0);
    EXPECT_EQ(q.min.x, -16.0f);
    EXPECT_EQ(q.min.z, 0.0f);
    EXPECT_EQ(q.max.y, 16.0f);
    // 0.01745329238474369f is the float nearest π/180, applied when the record is loaded.
    EXPECT_EQ(q.rotation.x, 90.0f * 0.01745329238474369f);
    EXPECT_EQ(q.rotation.y, 180.0f * 0.01745329238474369f);
    EXPECT_EQ(q.rotation.z, 0.0f);
    EXPECT_EQ(q.texmoveU, 0.5f);
    EXPECT_EQ(q.texmoveV, 0.0f);
    EXPECT_EQ(q.offset.y, 1.0f);
    Vec3 min{5, 5, 5};
    Vec3 max{6, 6, 6};
    // Bounds come from the first quad of the requested type, so min.x is -1, not the second
    // record's -99.
    r.GetQuadBounds(1, min, max);
    EXPECT_EQ(min.x, -1.0f) << "the first quad of the variant";
    EXPECT_EQ(max.z, 7.0f);
    Vec3 untouched{5, 5, 5};
    // No quad has type 2, so the outputs keep their values, even with one vector passed as both.
    r.GetQuadBounds(2, untouched, untouched);
    EXPECT_EQ(untouched.x, 5.0f);
}

TEST_F(RendererData, LineRecordsBuildTheirColourFromARAndG) {
    const ObjectRenderer& r = LoadRenderer("name=\"terrainQuad\"", R"(
        <line a="128" r="255" g="64" startx="1" endz="9" segment="4" rotZ="45" amplitude="10" alphacolor="96"
              width="2" alphawidth="6" offsetX="3"/>
        <line type="1"/>)");
    ASSERT_EQ(r.lines.size(), 2u) << "a ground-quad renderer keeps its line records";
    const RendererLine& l = r.lines[0];
    EXPECT_EQ(l.colour, 0x80FF4040u);
    EXPECT_EQ(l.colourNoAlpha, 0x00FF4040u);
    EXPECT_EQ(l.start.x, 1.0f);
    EXPECT_EQ(l.end.z, 9.0f);
    EXPECT_EQ(l.segment, 4);
    EXPECT_EQ(l.rotation.z, 45.0f * 0.01745329238474369f);
    EXPECT_EQ(l.amplitude, 10.0f);
    EXPECT_EQ(l.alphacolor, 96);
    EXPECT_EQ(l.width, 2);
    EXPECT_EQ(l.alphawidth, 6);
    EXPECT_EQ(l.offset.x, 3.0f);
    // -1 marks a line that has no engine line yet.
    EXPECT_EQ(l.engineLine, -1);
    const RendererLine& d = r.lines[1];
    EXPECT_EQ(d.type, 1);
    // A line with no attributes is opaque white, with one segment, width 1 and no alpha width.
    EXPECT_EQ(d.colour, 0xFFFFFFFFu);
    EXPECT_EQ(d.colourNoAlpha, 0x00FFFFFFu);
    EXPECT_EQ(d.segment, 1);
    EXPECT_EQ(d.width, 1);
    EXPECT_EQ(d.alphawidth, 0);
}

TEST_F(RendererData, OnlyTheFourClassWordsMakeRendererData) {
    // Class words match exactly, case included, so "AnimatedSprite" is refused. A null word yields
    // null data.
    for (const char* word : {"animatedSprite", "quad3d_textrans", "line3d_electric", "terrainQuad"}) {
        EXPECT_TRUE(IsRendererClass(word)) << word;
        EXPECT_NE(MakeRendererData(word), nullptr) << word;
    }
    for (const char* word : {"AnimatedSprite", "sprite", ""}) {
        EXPECT_FALSE(IsRendererClass(word)) << word;
        EXPECT_EQ(MakeRendererData(word), nullptr) << word;
    }
    EXPECT_EQ(MakeRendererData(nullptr), nullptr);
}

TEST_F(RendererData, CopiesCarryEveryRecord) {
    const ObjectRenderer& r = LoadRenderer("type=\"normal\"", "<shape type=\"3\"/><quad/><line/>");
    // Copying through the ObjectRenderer copy constructor keeps shapes, quads, lines and type.
    ObjectRenderer copy = r;
    RendererShape s;
    EXPECT_TRUE(copy.GetShape(3, 0, s));
    EXPECT_EQ(copy.quads.size(), 1u);
    EXPECT_EQ(copy.lines.size(), 1u);
    EXPECT_EQ(copy.GetType(), "normal");
}

} // namespace
