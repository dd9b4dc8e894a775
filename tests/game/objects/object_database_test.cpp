// "objects.xml" as the object database reads it: the object and player elements, shape and sound
// tables with their lookups, collision words, duplicates and the fatal cases.

#include "../game_test_support.h"
#include "core/crc32.h"
#include "core/xml_attr.h"
#include "game/objects/object_database.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace game::ingame::objects;

// Loads objects.xml text into an ObjectDatabase and checks what each element becomes: object and
// player records with their attributes and defaults, shape and sound tables looked up by type and
// index, collision words, replacement of duplicate numbers, clearing, and the fatal exits. Load
// wraps the given children in an objects root, parses them and requires LoadObjectsDocument to
// accept the result. LoadObject does this for a single object of editorID 1 and returns its
// record. The temporary folder gives the trace text that tests search for refusal messages, and
// holds the objects.xml files written for loading from disk.
class ObjectDb : public testing::Test {
protected:
    void Load(const std::string& children) {
        ASSERT_TRUE(LoadObjectsDocument(db_, gametest::ParseXml("<objects>" + children + "</objects>")));
    }
    // One object of editorID 1 with the given attributes and children.
    const ObjectData& LoadObject(const std::string& attributes, const std::string& children = "") {
        Load("<object editorID=\"1\" " + attributes + ">" + children + "</object>");
        // FindObjectData exits the program when the number is missing, so this returns a reference
        // only for a loaded object.
        return *FindObjectData(db_, 1);
    }

    gametest::TempFolder folder_;
    ObjectDatabase db_;
};

TEST_F(ObjectDb, AnObjectWithoutAttributesHasEveryDefault) {
    // Without an editorID attribute the object is filed under -1, so the lookup below uses -1.
    Load("<object/>");
    const ObjectData* d = FindObjectDataOrNull(db_, -1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->editorID, -1);
    EXPECT_EQ(d->name, "");
    EXPECT_EQ(d->nameHash, core::Crc32String(""));
    EXPECT_EQ(d->sizeX, 0);
    EXPECT_EQ(d->sizeY, 0);
    EXPECT_EQ(d->speedFactorX, 0.0f);
    EXPECT_EQ(d->speedFactorY, 0.0f);
    EXPECT_EQ(d->maxHealth, 0.0f);
    EXPECT_EQ(d->damage, 0.0f);
    EXPECT_TRUE(d->isStatic);
    EXPECT_EQ(d->initLifes, 3);
    EXPECT_EQ(d->lifePoints, 1000);
    EXPECT_TRUE(d->exlifeSnd.IsNull());
    EXPECT_TRUE(d->charSwitchPart.IsNull());
    EXPECT_TRUE(d->rendererData.empty());
    EXPECT_TRUE(d->logicData.empty());
    EXPECT_TRUE(d->shapeTables.empty());
    EXPECT_TRUE(d->soundTables.empty());
    EXPECT_EQ(db_.player, nullptr);
}

TEST_F(ObjectDb, ObjectAttributesAreRead) {
    const ObjectData& d = LoadObject(R"(name="Coin" sizeX="16" sizeY="-4" speedFactorX="0.5" speedFactorY="2"
        maxHealth="7.5" damage="3" static="no" initLifes="5" lifePoints="250" exlifeSnd="5-0-0-0"
        charSwitchPart="6-0-0-0")");
    EXPECT_EQ(d.name, "Coin");
    EXPECT_EQ(d.nameHash, core::Crc32String("Coin"));
    EXPECT_EQ(d.sizeX, 16);
    EXPECT_EQ(d.sizeY, 0) << "a negative size is refused";
    EXPECT_EQ(d.speedFactorX, 0.5f);
    EXPECT_EQ(d.speedFactorY, 2.0f);
    EXPECT_EQ(d.maxHealth, 7.5f);
    EXPECT_EQ(d.damage, 3.0f);
    EXPECT_FALSE(d.isStatic);
    EXPECT_EQ(d.initLifes, 5);
    EXPECT_EQ(d.lifePoints, 250);
    // Only the first word (w[0]) of each of the two values is checked, giving 5 and 6.
    EXPECT_EQ(d.exlifeSnd.w[0], 5u);
    EXPECT_EQ(d.charSwitchPart.w[0], 6u);
    // The refusal is also written to the trace, naming the object, the attribute and the value.
    EXPECT_NE(folder_.TraceText().find("object 1 sizeY -4 below 0; refused"), std::string::npos);
}

TEST_F(ObjectDb, CollisionWordsAreExact) {
    // Each word of kCollActionWords parses to its own index, so the word table and the codes keep
    // the same order.
    for (int code = 0; code < kCollActionCount; ++code) {
        EXPECT_EQ(ParseCollAction(kCollActionWords[code]), code) << kCollActionWords[code];
    }
    // Matching is exact and case-sensitive. Other spellings, a trailing space, empty text, unknown
    // words and null all fall back to bounce.
    for (const char* word : {"Bounce", "DESTROY", "Slippery", "", "teleport ", "unknown"}) {
        EXPECT_EQ(ParseCollAction(word), kCollBounce) << word;
    }
    EXPECT_EQ(ParseCollAction(nullptr), kCollBounce);
    struct Sub {
        const char* word;
        std::int32_t code;
    };
    // Sub-action words are exact as well: only switch (2) and crate (1) are recognised, and
    // everything else, including Crate, gives none (0).
    for (const Sub& s : {Sub{"switch", 2}, Sub{"crate", 1}, Sub{"nothing", 0}, Sub{"Crate", 0}, Sub{"", 0}}) {
        EXPECT_EQ(ParseCollSubAction(s.word), s.code) << s.word;
    }
}

TEST_F(ObjectDb, ShapeRecordsTakeTheirAttributesOrDefaults) {
    const ObjectData& d = LoadObject("", R"(<objdata>
        <shape/>
        <shape type="1" collAction="teleport" collSubAction="switch" collActionShot="shotdead" bounceFc="1.5"
               points="10" health="2" maxHealth="9" damage="4" moveSpeed="120" turnSpeed="45" respawnTime="3"
               deadTime="1.5"/>
      </objdata>)");
    ASSERT_EQ(d.shapeTables.size(), 1u);
    ObjectShape s;
    // The bare shape is type 0 at index 0. Its defaults include a bounce factor of 0.9, a dead
    // time of 20 and the default move speed.
    ASSERT_TRUE(GetObjectShape(*d.shapeTables[0], 0, 0, s));
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.collAction, kCollBounce);
    EXPECT_EQ(s.collSubAction, kCollSubNone);
    EXPECT_EQ(s.collActionShot, kCollBounce);
    EXPECT_EQ(s.bounceFc, 0.9f);
    EXPECT_EQ(s.points, 0);
    EXPECT_EQ(s.health, 0);
    EXPECT_EQ(s.maxHealth, 0);
    EXPECT_EQ(s.damage, 0);
    EXPECT_EQ(s.moveSpeed, ObjectShape::kDefaultMoveSpeed);
    EXPECT_EQ(s.turnSpeed, 0.0f);
    EXPECT_EQ(s.respawnTime, 0.0f);
    EXPECT_EQ(s.deadTime, 20.0f);
    // The shape with every attribute is the first of type 1, so it is found at type 1, index 0.
    ASSERT_TRUE(GetObjectShape(*d.shapeTables[0], 1, 0, s));
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.collAction, kCollTeleport);
    EXPECT_EQ(s.collSubAction, kCollSubSwitch);
    EXPECT_EQ(s.collActionShot, kCollShotDead);
    EXPECT_EQ(s.bounceFc, 1.5f);
    EXPECT_EQ(s.points, 10);
    EXPECT_EQ(s.health, 2);
    EXPECT_EQ(s.maxHealth, 9);
    EXPECT_EQ(s.damage, 4);
    EXPECT_EQ(s.moveSpeed, 120.0f);
    EXPECT_EQ(s.turnSpeed, 45.0f);
    EXPECT_EQ(s.respawnTime, 3.0f);
    EXPECT_EQ(s.deadTime, 1.5f);
}

TEST_F(ObjectDb, MoveAndTurnSpeedCarryOverToLaterShapesOfTheSameTable) {
    const ObjectData& d = LoadObject("", R"(
        <objdata><shape moveSpeed="120" turnSpeed="5"/><shape/><shape type="1" moveSpeed="50"/><shape type="1"/>
                 <shape type="12" moveSpeed="999"/><shape type="1"/></objdata>
        <objdata><shape/></objdata>)");
    struct Case {
        int table, type, index;
        float moveSpeed, turnSpeed;
    };
    // Move and turn speed carry to later shapes of the same table, even across types. The first
    // type 1 shape keeps turn speed 5 from the type 0 shape while setting move speed 50. The type
    // 12 shape is refused, so its 999 never carries, and the last type 1 shape still has 50. The
    // second table starts again from the defaults.
    const Case cases[] = {
        {0, 0, 0, 120.0f, 5.0f}, {0, 0, 1, 120.0f, 5.0f}, {0, 1, 0, 50.0f, 5.0f},
        {0, 1, 1, 50.0f, 5.0f},  {0, 1, 2, 50.0f, 5.0f},  {1, 0, 0, ObjectShape::kDefaultMoveSpeed, 0.0f},
    };
    for (const Case& c : cases) {
        ObjectShape s;
        ASSERT_TRUE(GetObjectShape(*d.shapeTables[static_cast<std::size_t>(c.table)], c.type, c.index, s));
        EXPECT_EQ(s.moveSpeed, c.moveSpeed) << c.table << "/" << c.type << "/" << c.index;
        EXPECT_EQ(s.turnSpeed, c.turnSpeed) << c.table << "/" << c.type << "/" << c.index;
    }
}

TEST_F(ObjectDb, TableLookupsNeedATypeBelowTheCountAndAnExistingEntry) {
    const ObjectData& d = LoadObject("", R"(
        <objdata><shape type="0"/><shape type="0"/><shape type="2"/><shape type="10"/><shape type="-1"/><other/></objdata>
        <objdata><shape type="5"/></objdata>
        <snddata><shape type="0" onDead="1-0-0-0"/><shape type="2" onShoot="2-0-0-0"/><shape type="11"/></snddata>)");
    ASSERT_EQ(d.shapeTables.size(), 2u);
    // Table 0 lists five shapes, but types 10 and -1 lie outside 0..9 and <other/> is no shape.
    // That leaves 3 counted: two of type 0 and one of type 2.
    EXPECT_EQ(d.shapeTables[0]->count, 3) << "refused types are not counted";
    EXPECT_EQ(d.shapeTables[1]->count, 1);
    struct Case {
        int table, type, index;
        bool found;
    };
    // A lookup needs a type from 0 up to below the count, and an index into that type's list. In
    // table 1 the only shape has type 5, which is not below the count of 1, so it can't be found
    // even though it exists. Type 1 of table 0 is below 3 but has no entry.
    const Case cases[] = {
        {0, 0, 0, true},  {0, 0, 1, true},   {0, 0, 2, false},  {0, 1, 0, false}, {0, 2, 0, true},
        {0, 3, 0, false}, {0, -1, 0, false}, {0, 0, -1, false}, {1, 5, 0, false}, {1, 0, 0, false},
    };
    for (const Case& c : cases) {
        ObjectShape s;
        // -7 marks the output, so a failing lookup can be seen to leave it unwritten.
        s.points = -7;
        const bool found =
            GetObjectShape(*d.shapeTables[static_cast<std::size_t>(c.table)], c.type, c.index, s);
        EXPECT_EQ(found, c.found) << c.table << "/" << c.type << "/" << c.index;
        if (!found) {
            EXPECT_EQ(s.points, -7) << "untouched on failure";
        }
    }
    ASSERT_EQ(d.soundTables.size(), 1u);
    EXPECT_EQ(d.soundTables[0]->count, 2);
    ObjectSoundSet set;
    // Sound type 0 sets only onDead, with first word 1; the other events stay null.
    ASSERT_TRUE(GetObjectSoundSet(*d.soundTables[0], 0, 0, set));
    EXPECT_EQ(set.sounds[kSoundOnDead].w[0], 1u);
    for (int event : {kSoundOnAppear, kSoundOnShoot, kSoundOnBounce, kSoundOnComplete}) {
        EXPECT_TRUE(set.sounds[event].IsNull()) << event;
    }
    EXPECT_FALSE(GetObjectSoundSet(*d.soundTables[0], 1, 0, set)) << "list 1 is empty";
    ASSERT_FALSE(GetObjectSoundSet(*d.soundTables[0], 2, 0, set)) << "type 2 is not below the count 2";
    const std::string trace = folder_.TraceText();
    EXPECT_NE(trace.find("objdata shape type 10 outside 0..9; refused"), std::string::npos) << trace;
    EXPECT_NE(trace.find("objdata shape type -1 outside 0..9; refused"), std::string::npos) << trace;
    EXPECT_NE(trace.find("snddata shape type 11 outside 0..9; refused"), std::string::npos) << trace;
}

TEST_F(ObjectDb, ALaterElementReplacesAnEarlierOneOfTheSameNumber) {
    // editorID 3 appears twice and the second replaces the first. Of the two players, the last is
    // kept. The unknown element adds nothing, so two objects remain.
    Load(
        R"(<object editorID="3" name="first"/><object editorID="4" name="other"/><object editorID="3" name="second"/>
            <player name="p1"/><player name="p2"/><unknown editorID="3"/>)");
    EXPECT_EQ(db_.objects.size(), 2u);
    EXPECT_EQ(FindObjectData(db_, 3)->name, "second");
    ASSERT_NE(db_.player, nullptr);
    EXPECT_EQ(db_.player->name, "p2");
}

TEST_F(ObjectDb, ThePlayerTakesOnlySpriteRenderersPlayerLogicAndSounds) {
    Load(R"(<player sizeX="24" initLifes="4">
              <renderer name="animatedSprite" type="normal"/>
              <renderer name="quad3d_textrans" type="normal"/>
              <logic name="player"><shape type="3" neutral="boost"/></logic>
              <logic name="boost"><shape/></logic>
              <objdata><shape/></objdata>
              <snddata><shape onShoot="9-0-0-0"/></snddata>
            </player>
            <object editorID="1"><logic name="player"><shape/></logic><renderer name="sprite"/></object>)");
    // The player keeps only the animatedSprite renderer and the player logic. quad3d_textrans and
    // the boost logic are dropped, and objdata gives it no shape table, but snddata does give a
    // sound table.
    ASSERT_NE(db_.player, nullptr);
    const PlayerData& p = *db_.player;
    EXPECT_EQ(p.sizeX, 24);
    EXPECT_EQ(p.initLifes, 4);
    ASSERT_EQ(p.rendererData.size(), 1u);
    EXPECT_EQ(p.rendererData[0]->name, "animatedSprite");
    ASSERT_EQ(p.logicData.size(), 1u);
    EXPECT_EQ(p.logicData[0]->name, "player");
    EXPECT_TRUE(p.shapeTables.empty());
    ASSERT_EQ(p.soundTables.size(), 1u);
    const ObjectData& o = *FindObjectData(db_, 1);
    EXPECT_TRUE(o.logicData.empty()) << "only the player element has player logic";
    EXPECT_TRUE(o.rendererData.empty()) << "unknown renderer classes are ignored";
}

TEST_F(ObjectDb, ClearingFreesEverything) {
    LoadObject("", "<objdata><shape/></objdata>");
    Load("<player/>");
    // Clearing drops the objects, the player and the document. A second clear on the empty
    // database must also pass, and a null document is refused.
    ClearObjectDatabase(db_);
    EXPECT_TRUE(db_.objects.empty());
    EXPECT_EQ(db_.player, nullptr);
    EXPECT_EQ(db_.document, nullptr);
    ClearObjectDatabase(db_);
    EXPECT_FALSE(LoadObjectsDocument(db_, nullptr));
}

TEST_F(ObjectDb, AMissingObjectOrAnUnreadableFileIsFatal) {
    LoadObject("");
    // The OrNull lookup returns null for a missing number, where FindObjectData exits.
    EXPECT_EQ(FindObjectDataOrNull(db_, 2), nullptr);
    // Exit codes keep only their low 8 bits, so 666 is seen as 666 & 0xFF, which is 154. The
    // display variables are unset inside the death-test child only, leaving this process's
    // environment as it was.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            FindObjectData(db_, 42);
        },
        testing::ExitedWithCode(666 & 0xFF), "no xml-data for object 42 found in objects.xml");
    // Three bytes that make no complete XML document make loading from disk fatal.
    gametest::WriteBytes(folder_.File("objects.xml"), {'<', 'o', 'b'});
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            ObjectDatabase db;
            LoadObjectsXml(db);
        },
        testing::ExitedWithCode(666 & 0xFF), "can't load file: objects.xml");
}

TEST_F(ObjectDb, AFileWithoutElementsLoadsNothing) {
    // <o/> parses as a document with an empty root, so loading succeeds, keeps the document and
    // adds no objects.
    gametest::WriteBytes(folder_.File("objects.xml"), {'<', 'o', '/', '>'});
    LoadObjectsXml(db_);
    EXPECT_TRUE(db_.objects.empty());
    EXPECT_NE(db_.document, nullptr);
}

} // namespace
