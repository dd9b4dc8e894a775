// The object model: shape and sound lookup with its fallback, objects without data, solidity,
// damage, SetAnimation's order of precedence, the shadow sprite and alpha.

#include "game/objects/base_object.h"
#include "game/objects/object_database.h"
#include "game_test_support.h"
#include "render/particle_effect.h"
#include "render/sprite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace game::ingame::objects;

class ObjectModel : public testing::Test {
protected:
    // Returns the data for editorID 1, or null when the document holds no such object.
    const ObjectData* Load(const std::string& object) {
        EXPECT_TRUE(LoadObjectsDocument(db_, gametest::ParseXml("<objects>" + object + "</objects>")));
        return FindObjectDataOrNull(db_, 1);
    }

    gametest::TempFolder folder_;
    ObjectDatabase db_;
};

TEST_F(ObjectModel, ShapesAndSoundsFallBackToTheFirstEntryOfTheFirstList) {
    const ObjectData* data = Load(R"(<object editorID="1" sizeX="20" sizeY="10">
        <objdata><shape type="0" collAction="bumper" points="5" bounceFc="1.5"/>
                 <shape type="0" collAction="destroy" points="7"/>
                 <shape type="2" collAction="stopper" collActionShot="switch" points="9" health="3"/></objdata>
        <snddata><shape type="0" onDead="1-0-0-0"/></snddata></object>)");
    struct Case {
        std::int32_t shapeType, variant;
        std::int32_t collAction, points;
        float bounce;
    };
    // Variant picks the index within the shape type's list. (0, 1) has no bounceFc, so it gets
    // 0.9. (2, 5) runs past type 2's single entry, and types 7 and 200 have no list, so all three
    // fall back to type 0 index 0: bumper, 5 points, 1.5. The single type-0 sound entry is found
    // in every case.
    const Case cases[] = {{0, 0, kCollBumper, 5, 1.5f},  {0, 1, kCollDestroy, 7, 0.9f},
                          {2, 0, kCollStopper, 9, 0.9f}, {2, 5, kCollBumper, 5, 1.5f},
                          {7, 0, kCollBumper, 5, 1.5f},  {200, 3, kCollBumper, 5, 1.5f}};
    for (const Case& c : cases) {
        // The second and third arguments are the x and z position, then come the shape type, the
        // data and the variant.
        const BaseObject object(nullptr, 0.0f, 0.0f, c.shapeType, data, c.variant);
        EXPECT_EQ(object.GetCollAction(), c.collAction) << c.shapeType << "/" << c.variant;
        EXPECT_EQ(object.GetPoints(), c.points) << c.shapeType << "/" << c.variant;
        EXPECT_FLOAT_EQ(object.GetBounceFactor(), c.bounce) << c.shapeType << "/" << c.variant;
        ObjectSoundSet sounds;
        EXPECT_TRUE(object.FindSoundSet(sounds));
        EXPECT_EQ(sounds.sounds[kSoundOnDead].w[0], 1u);
    }
}

TEST_F(ObjectModel, MissingDataGivesZerosAndABounceOfOne) {
    const ObjectData* bare = Load(R"(<object editorID="1" sizeX="8" sizeY="8" damage="4"/>)");
    // noTables has data but no objdata or snddata; noData has no data at all. Both must give the
    // same defaults.
    const BaseObject noTables(nullptr, 0.0f, 0.0f, 0, bare, 0);
    const BaseObject noData(nullptr, 0.0f, 0.0f, 0, nullptr, 0);
    for (const BaseObject* object : {&noTables, &noData}) {
        EXPECT_EQ(object->GetCollAction(), kCollBounce);
        EXPECT_EQ(object->GetPoints(), 0);
        EXPECT_EQ(object->GetShapeHealth(), 0);
        EXPECT_EQ(object->GetBounceFactor(), 1.0f);
        // PlaySound is called with no sound table to play from.
        object->PlaySound(kSoundOnBounce);
    }
    // The default collision action kCollBounce is one of the solid ones, so a bare object blocks.
    EXPECT_TRUE(noTables.IsSolid());
    // GetDamage is not const; the value comes from the object's damage attribute and is 0 without
    // data.
    EXPECT_EQ(const_cast<BaseObject&>(noTables).GetDamage(), 4.0f);
    EXPECT_EQ(const_cast<BaseObject&>(noData).GetDamage(), 0.0f);
    EXPECT_EQ(noData.box, nullptr);
    // The radius is half the diagonal of the 8 by 8 size: 0.5 * sqrt(64 + 64).
    EXPECT_EQ(noTables.radius, 0.5f * std::sqrt(128.0f));
}

TEST_F(ObjectModel, SolidityFollowsTheCollisionActionThroughEveryBlockingQuery) {
    for (int action = 0; action < kCollActionCount; ++action) {
        // Each pass loads another editorID 1 into the same db_, and the lookup must return the
        // newest one.
        const ObjectData* data = Load(std::string(R"(<object editorID="1"><objdata><shape collAction=")") +
                                      kCollActionWords[action] + "\"/></objdata></object>");
        const BaseObject object(nullptr, 0.0f, 0.0f, 0, data, 0);
        // Seven of the actions are solid.
        const bool solid = action == kCollBounce || action == kCollBreakable || action == kCollViolence ||
                           action == kCollBumper || action == kCollStopper || action == kCollMemory ||
                           action == kCollMove;
        EXPECT_EQ(object.IsSolid(), solid) << kCollActionWords[action];
        EXPECT_EQ(object.IsBlockingGrid(), solid);
        // All three blocking queries must be true exactly when the object is solid.
        EXPECT_EQ(object.IsBlocking4() && object.IsBlocking5() && object.IsBlocking6(), solid);
    }
}

TEST_F(ObjectModel, HealthExactlyZeroDoesNotKill) {
    const ObjectData* data = Load(R"(<object editorID="1" maxHealth="10"/>)");
    BaseObject object(nullptr, 0.0f, 0.0f, 0, data, 0);
    // maxHealth 10 minus 10 leaves exactly 0, which does not kill; the further 0.5 takes health
    // below zero.
    object.TakeDamage(10.0f);
    EXPECT_FALSE(object.dead);
    object.TakeDamage(0.5f);
    EXPECT_TRUE(object.dead);
    EXPECT_TRUE(object.IsFinished());
}

TEST_F(ObjectModel, TilesAreCountedTwoUnitsInFromTheEdges) {
    const ObjectData* data = Load(R"(<object editorID="1" sizeX="32" sizeY="32"/>)");
    // Placed 32 wide at x 48, the object spans 32..64, and two units in gives 34..62, both in tile
    // 1 of 32. Along z, 80 gives 66..94, tile 2.
    const BaseObject object(nullptr, 48.0f, 80.0f, 0, data, 0);
    EXPECT_EQ(object.GetTileMinX(), 1);
    EXPECT_EQ(object.GetTileMaxX(), 1);
    EXPECT_EQ(object.GetTileMinZ(), 2);
    EXPECT_EQ(object.GetTileMaxZ(), 2);
}

TEST_F(ObjectModel, AnimationSheetsTakeTheAnimationThenTheRecordThenTheRenderer) {
    const ObjectData* data = Load(R"(<object editorID="1">
      <renderer name="animatedSprite" type="normal" texSplittX="8" texSplittY="2" centerX="5" centerY="6" zEnable="0">
        <shape type="0">
          <anim name="plain"><asset asset="11-0-0-0"/><asset asset="12-0-0-0"/></anim>
          <anim name="own" texSplittX="2" centerY="9"><asset asset="13-0-0-0"/><particle asset="14-0-0-0"/></anim>
        </shape>
        <shape type="0" texSplittY="4" centerX="1"><anim name="plain"><asset asset="15-0-0-0"/></anim></shape>
      </renderer>
      <renderer name="animatedSprite" type="shadow"><shape type="0" asset="16-0-0-0" scaleX="2" scaleZ="3"/>
        <shape type="0" asset="16-0-0-0" scaleX="2" scaleZ="3"/></renderer>
    </object>)");
    struct Case {
        std::int32_t variant;
        const char* animation;
        bool batched;
        std::size_t sprites;
        std::int32_t columns, rows;
        float centreX, centreY;
        std::size_t effects;
    };
    // The renderer gives 8 columns, 2 rows and centre (5, 6). "own" overrides columns to 2 and
    // centreY to 9, and adds one effect for its particle. Variant 1's shape sets rows 4 and
    // centreX 1, keeps 8 columns and has centreY 0. An unknown name gives nothing.
    const Case cases[] = {
        {0, "plain", true, 2, 8, 2, 5.0f, 6.0f, 0},
        {0, "own", false, 1, 2, 2, 5.0f, 9.0f, 1},
        {1, "plain", true, 1, 8, 4, 1.0f, 0.0f, 0},
        {0, "none", true, 0, 0, 0, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        BaseObject object(nullptr, 0.0f, 0.0f, 0, data, c.variant);
        object.batched = c.batched;
        // SetAnimation returns true only when it created at least one sprite or effect.
        EXPECT_EQ(object.SetAnimation(c.animation, true), c.sprites + c.effects > 0) << c.animation;
        ASSERT_EQ(object.sprites.size(), c.sprites) << c.animation;
        EXPECT_EQ(object.effects.size(), c.effects) << c.animation;
        // The shadow sprite exists even for an unknown animation, and takes the shadow renderer's
        // scaleX of 2.
        ASSERT_NE(object.shadowSprite, nullptr);
        EXPECT_EQ(object.shadowSprite->scale.x, 2.0f);
        // The shadow's noDepthBatch follows the batched flag while its depthBatch stays 0.
        EXPECT_EQ(object.shadowSprite->noDepthBatch, c.batched ? 1 : 0);
        EXPECT_EQ(object.shadowSprite->depthBatch, 0);
        if (c.sprites == 0) {
            EXPECT_EQ(object.mainSprite, nullptr);
            continue;
        }
        const renderengine::render::Sprite& sprite = *object.mainSprite;
        EXPECT_EQ(sprite.columns, c.columns) << c.animation;
        EXPECT_EQ(sprite.rows, c.rows) << c.animation;
        EXPECT_EQ(sprite.centre.x, c.centreX) << c.animation;
        EXPECT_EQ(sprite.centre.y, c.centreY) << c.animation;
        EXPECT_EQ(sprite.depthBatch, c.batched ? 1 : 0) << "exactly the object's batched flag";
        EXPECT_EQ(sprite.depthWrite, 0);
        EXPECT_EQ(sprite.angles.y, 45.0f);
        EXPECT_EQ(sprite.scale.y, 1.155f);
        EXPECT_EQ(sprite.spriteFlags, 0x14u) << "object space and alpha blend, not a billboard";
    }
}

TEST_F(ObjectModel, RenewingEffectsIsAChoice) {
    const ObjectData* data = Load(R"(<object editorID="1"><renderer name="animatedSprite" type="normal">
        <shape type="0"><anim name="a"><particle asset="14-0-0-0"/></anim></shape></renderer></object>)");
    BaseObject object(nullptr, 0.0f, 0.0f, 0, data, 0);
    // Renewing replaces the effects and not renewing adds to them: true then false gives 2, and
    // true again gives 1.
    object.SetAnimation("a", true);
    object.SetAnimation("a", false);
    EXPECT_EQ(object.effects.size(), 2u);
    object.SetAnimation("a", true);
    EXPECT_EQ(object.effects.size(), 1u);
    EXPECT_TRUE(object.SetAnimation("", true)) << "only an empty name matches the current one";
    EXPECT_EQ(object.effects.size(), 1u);
}

TEST_F(ObjectModel, AlphaGoesIntoTheTopByteOfBothSprites) {
    const ObjectData* data = Load(R"(<object editorID="1"><renderer name="animatedSprite" type="normal">
        <shape type="0"><anim name="a"><asset asset="11-0-0-0"/></anim></shape></renderer>
        <renderer name="animatedSprite" type="shadow"><shape type="0" asset="16-0-0-0"/></renderer></object>)");
    BaseObject object(nullptr, 0.0f, 0.0f, 0, data, 0);
    ASSERT_TRUE(object.SetAnimation("a", true));
    // 0.999 * 255 is 254.7, which is stored as 0xFE, so the alpha is truncated rather than
    // rounded; the RGB bytes stay white.
    EXPECT_FALSE(object.SetAlpha(0.999f));
    EXPECT_EQ(object.mainSprite->colour, 0xFEFFFFFFu);
    EXPECT_EQ(object.shadowSprite->colour, 0xFEFFFFFFu);
    object.SetAlpha(1.0f);
    EXPECT_EQ(object.mainSprite->colour, 0xFFFFFFFFu);
}

} // namespace
