// The logic elements of "objects.xml": the class each logic name makes, the shapes it reads, and
// the lookups.

#include "../game_test_support.h"
#include "core/crc32.h"
#include "game/objects/object_database.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace game::ingame::objects;

// Each test loads one objects document into db_, and folder_ gathers the trace text that the
// shape-type test searches for its refusal message.
class Logic : public testing::Test {
protected:
    // The logic data of an object holding the one logic element given.
    const ObjectLogicData* LoadLogic(const std::string& logic) {
        // EXPECT rather than ASSERT, so a refused document still returns a value and the caller's
        // null check reports the case.
        EXPECT_TRUE(LoadObjectsDocument(
            db_, gametest::ParseXml("<objects><object editorID=\"1\">" + logic + "</object></objects>")));
        const ObjectData* data = FindObjectDataOrNull(db_, 1);
        // Only the first logic element is returned; null means the object is missing or none of
        // its logic was kept, which is how the tests see a name being refused.
        return data != nullptr && !data->logicData.empty() ? data->logicData[0].get() : nullptr;
    }

    gametest::TempFolder folder_;
    ObjectDatabase db_;
};

TEST_F(Logic, TheLogicNameChoosesTheClassOfItsShapes) {
    struct Case {
        const char* name;
        std::int32_t kind; // -1: no logic data
    };
    // The names are matched case by case, so "Boost" is refused, and "player" is refused inside an
    // ordinary object.
    const Case cases[] = {
        {"boost", kLogicShapeBoost},
        {"oneway", kLogicShapeBoost},
        {"bumper", kLogicShapeBoost},
        {"stopper", kLogicShapeBoost},
        {"switch", kLogicShapeSwitch},
        {"levelend", kLogicShapeEnd},
        {"special", kLogicShapeSpecial},
        {"floorchange", kLogicShapeFloor},
        {"player", -1},
        {"Boost", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        const ObjectLogicData* logic =
            LoadLogic(std::string("<logic name=\"") + c.name + "\"><shape/><shape type=\"2\"/></logic>");
        if (c.kind < 0) {
            EXPECT_EQ(logic, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(logic, nullptr) << c.name;
        EXPECT_EQ(logic->name, c.name);
        // GetLogicShape takes (type, index, logic), so (0, 0) is the untyped shape and (2, 0) the
        // typed one.
        ASSERT_NE(GetLogicShape(0, 0, *logic), nullptr) << c.name;
        EXPECT_EQ(GetLogicShape(0, 0, *logic)->kind, c.kind) << c.name;
        ASSERT_NE(GetLogicShape(2, 0, *logic), nullptr) << c.name;
        EXPECT_EQ(GetLogicShape(2, 0, *logic)->type, 2) << c.name;
    }
}

TEST_F(Logic, ShapesAreFiledByTypeAndLookedUpByIndex) {
    const ObjectLogicData* logic = LoadLogic(R"(<logic name="boost">
        <shape speedAdd="1"/><shape type="3" speedAdd="2"/><shape speedAdd="3"/><shape type="10"/><note/>
      </logic>)");
    ASSERT_NE(logic, nullptr);
    struct Case {
        int type, index;
        float speedAdd; // 0: no shape
    };
    // The untyped shapes with speedAdd 1 and 3 fill type 0 at indices 0 and 1, and index 2 runs
    // past them. Type 3 holds speedAdd 2, type 1 is empty, type 10 is refused, and a negative type
    // or index gives null. The type-0 list holds only two shapes, so <note/> adds none.
    for (const Case& c : {Case{0, 0, 1.0f}, Case{0, 1, 3.0f}, Case{0, 2, 0.0f}, Case{3, 0, 2.0f},
                          Case{1, 0, 0.0f}, Case{10, 0, 0.0f}, Case{-1, 0, 0.0f}, Case{0, -1, 0.0f}}) {
        // The cast pointer is dereferenced only when it is non-null.
        const auto* shape = static_cast<const BoostLogicShape*>(GetLogicShape(c.type, c.index, *logic));
        if (c.speedAdd == 0.0f) {
            EXPECT_EQ(shape, nullptr) << c.type << "/" << c.index;
        } else {
            ASSERT_NE(shape, nullptr) << c.type << "/" << c.index;
            EXPECT_EQ(shape->speedAdd, c.speedAdd);
        }
    }
    // Types run 0..9, and an out-of-range shape is dropped with this trace line rather than
    // failing the load.
    EXPECT_NE(folder_.TraceText().find("logic \"boost\" shape type 10 outside 0..9; refused"),
              std::string::npos);
}

TEST_F(Logic, EachShapeClassReadsItsFields) {
    {
        const ObjectLogicData* logic = LoadLogic(
            R"(<logic name="stopper"><shape speedAdd="1.5" speedSet="40" speedAngle="90"/><shape/></logic>)");
        ASSERT_NE(logic, nullptr);
        const auto& s = static_cast<const BoostLogicShape&>(*GetLogicShape(0, 0, *logic));
        EXPECT_EQ(s.speedAdd, 1.5f);
        EXPECT_EQ(s.speedSet, 40.0f);
        EXPECT_EQ(s.speedAngle, 90.0f);
        // A shape with no attributes reads every speed field as 0.
        const auto& d = static_cast<const BoostLogicShape&>(*GetLogicShape(0, 1, *logic));
        EXPECT_EQ(d.speedAdd, 0.0f);
        EXPECT_EQ(d.speedSet, 0.0f);
        EXPECT_EQ(d.speedAngle, 0.0f);
    }
    {
        const ObjectLogicData* logic = LoadLogic(R"(<logic name="switch">
            <shape swobj="Barrier" what="enable"/><shape what="disable"/><shape what="toggle"/>
            <shape what="Toggle"/><shape what="togle"/></logic>)");
        ASSERT_NE(logic, nullptr);
        // The what words are case-sensitive: "Toggle" and the misspelt "togle" both fall back to
        // kSwitchEnable.
        const std::int32_t whats[] = {kSwitchEnable, kSwitchDisable, kSwitchToggle, kSwitchEnable,
                                      kSwitchEnable};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(static_cast<const SwitchLogicShape&>(*GetLogicShape(0, i, *logic)).what, whats[i]) << i;
        }
        EXPECT_EQ(static_cast<const SwitchLogicShape&>(*GetLogicShape(0, 0, *logic)).swobj,
                  core::Crc32String("Barrier"));
        // A missing swobj is stored as the CRC of the empty string, not as 0.
        EXPECT_EQ(static_cast<const SwitchLogicShape&>(*GetLogicShape(0, 1, *logic)).swobj,
                  core::Crc32String(""));
    }
    {
        const ObjectLogicData* logic = LoadLogic(
            R"(<logic name="levelend"><shape state="win"/><shape state="loose"/><shape state="lose"/></logic>)");
        ASSERT_NE(logic, nullptr);
        // "loose" is the accepted word for kEndLoose; "lose" is unrecognised and gives kEndNone.
        const std::int32_t states[] = {kEndWin, kEndLoose, kEndNone};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(static_cast<const EndLogicShape&>(*GetLogicShape(0, i, *logic)).state, states[i]) << i;
        }
    }
    {
        const ObjectLogicData* logic = LoadLogic(
            R"(<logic name="special"><shape specialfor="3" duration="10" feigndead="2.5"/><shape/></logic>)");
        ASSERT_NE(logic, nullptr);
        const auto& s = static_cast<const SpecialLogicShape&>(*GetLogicShape(0, 0, *logic));
        EXPECT_EQ(s.specialfor, 3);
        EXPECT_EQ(s.duration, 10.0f);
        EXPECT_EQ(s.feigndead, 2.5f);
        const auto& d = static_cast<const SpecialLogicShape&>(*GetLogicShape(0, 1, *logic));
        // specialfor defaults to -1 when absent, while duration and feigndead default to 0.
        EXPECT_EQ(d.specialfor, -1) << "a special without specialfor is never collected";
        EXPECT_EQ(d.duration, 0.0f);
        EXPECT_EQ(d.feigndead, 0.0f);
    }
    {
        const ObjectLogicData* logic =
            LoadLogic(R"(<logic name="floorchange"><shape friction="0.1" control="0.25"/></logic>)");
        ASSERT_NE(logic, nullptr);
        const auto& s = static_cast<const FloorLogicShape&>(*GetLogicShape(0, 0, *logic));
        EXPECT_EQ(s.friction, 0.1f);
        EXPECT_EQ(s.control, 0.25f);
    }
}

// Player logic sits under <player> and lands in db_.player, not in the editorID map.
TEST_F(Logic, PlayerShapesHoldTheNeutralFloorAndTheSpecialsEffects) {
    ASSERT_TRUE(LoadObjectsDocument(db_, gametest::ParseXml(R"(<objects><player><logic name="player">
        <shape type="4" neutral="elbarrier"><particle name="glow" asset="3-0-0-0" x="1" y="2" z="3" fixpos="1"
               scale="8"/><particle/><other/></shape>
        <shape type="5"/>
      </logic></player></objects>)")));
    ASSERT_NE(db_.player, nullptr);
    ASSERT_EQ(db_.player->logicData.size(), 1u);
    const ObjectLogicData& logic = *db_.player->logicData[0];
    // A type-4 shape in the player's logic is built as a PlayerLogicShape.
    const auto& s = static_cast<const PlayerLogicShape&>(*GetLogicShape(4, 0, logic));
    EXPECT_EQ(s.kind, kLogicShapePlayer);
    EXPECT_EQ(s.neutral, "elbarrier");
    // The <other/> child is skipped, so the two <particle> elements give exactly two entries.
    ASSERT_EQ(s.particles.size(), 2u);
    EXPECT_EQ(s.particles[0].nameId, core::Crc32String("glow"));
    // The asset text "3-0-0-0" is parsed into Guid words, so its first word is 3.
    EXPECT_EQ(s.particles[0].asset.w[0], 3u);
    EXPECT_EQ(s.particles[0].offset.z, 3.0f);
    EXPECT_EQ(s.particles[0].fixpos, 1);
    EXPECT_EQ(s.particles[0].scale, 8.0f);
    EXPECT_EQ(s.particles[1].nameId, 0u);
    EXPECT_EQ(s.particles[1].fixpos, 0);
    // A bare particle gets nameId 0, fixpos 0 and a default scale of 32.
    EXPECT_EQ(s.particles[1].scale, 32.0f);
    EXPECT_EQ(static_cast<const PlayerLogicShape&>(*GetLogicShape(5, 0, logic)).neutral, "");
    // Both shapes carry explicit types 4 and 5, so the type-0 list stays empty.
    EXPECT_EQ(GetLogicShape(0, 0, logic), nullptr);
}

} // namespace
