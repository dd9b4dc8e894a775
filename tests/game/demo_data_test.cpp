// The demo game's "levels.xml" and "objects.xml" as the build installs them beside the game: they
// load without a trace error and hold every kind of level and object that the game knows.

#include "core/asset.h"
#include "core/crc32.h"
#include "game/level_database.h"
#include "game/objects/object_database.h"
#include "game_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using namespace game::ingame::objects;

// Loads the installed levels.xml and objects.xml through the game's own databases and checks that
// each load leaves TraceText empty and covers every kind of level and object. The fixture supplies
// bin_, the folder both files are read from, and folder_, whose trace text each test reads
// straight after loading. The first test walks every level index and gathers goal, completion and
// stage values into sets before comparing them. The second walks each object's shape tables, logic
// entries and renderer entries the same way, so only which values occur is checked, not how often.
class DemoData : public gametest::DemoBuildTest {};

TEST_F(DemoData, LevelsHaveTwoStagesAndEveryMissionKind) {
    LevelDatabase db;
    ASSERT_TRUE(db.Load((bin_ + "/levels.xml").c_str()));
    EXPECT_EQ(folder_.TraceText(), "");
    ASSERT_NE(db.GetGameRecord(), nullptr);
    EXPECT_EQ(db.GetGameRecord()->entries.size(), 10u);
    std::set<std::int32_t> goals, completes;
    std::set<std::string> stages;
    int bonusLevels = 0;
    int prices = 0;
    int masks = 0;
    // Each index below GetLevelCount must resolve to a record. The counters tally the levels that
    // differ from the plain case: a nonzero bonus, a nonzero price, or a figure mask other than
    // 0x3F (all six low bits set).
    for (int i = 0; i < db.GetLevelCount(); ++i) {
        const LevelRecord* record = db.FindLevel(i);
        ASSERT_NE(record, nullptr) << "levels are numbered without gaps: " << LevelDatabase::LevelName(i);
        goals.insert(record->goal);
        completes.insert(record->complete);
        stages.insert(record->type);
        bonusLevels += record->bonus != 0;
        prices += record->price != 0;
        masks += record->figureMask != 0x3F;
        // The start figure must pass the level's own IsFigureAllowed check, so a narrowed mask
        // cannot exclude the figure the level starts with.
        EXPECT_TRUE(record->IsFigureAllowed(record->startFigure)) << record->name;
        EXPECT_FALSE(record->groundTex.empty());
        EXPECT_FALSE(record->music.IsNull());
    }
    // Sets drop duplicates, so goals 0 to 4 and completion kinds 0 to 2 must each occur at least
    // once, and no other value may occur.
    EXPECT_EQ(goals, (std::set<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(completes, (std::set<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(stages.size(), 2u);
    EXPECT_EQ(bonusLevels, 2);
    EXPECT_GT(prices, 0);
    EXPECT_GT(masks, 0);
}

TEST_F(DemoData, ObjectsNameThePlayerAndEveryKindTheGameKnows) {
    ObjectDatabase db;
    LoadObjectsXml(db, (bin_ + "/objects.xml").c_str());
    EXPECT_EQ(folder_.TraceText(), "");

    ASSERT_NE(db.player, nullptr);
    ASSERT_EQ(db.player->logicData.size(), 1u);
    // The player has exactly one logic entry, and for each figure 0 to 5 it must give a
    // player-kind shape at index 0.
    for (int figure = 0; figure < 6; ++figure) {
        const ObjectLogicShape* shape = GetLogicShape(figure, 0, *db.player->logicData[0]);
        ASSERT_NE(shape, nullptr) << figure;
        EXPECT_EQ(shape->kind, kLogicShapePlayer);
    }
    for (const char* role : {"normal", "shadow", "hud", "shot"}) {
        EXPECT_NE(db.player->FindRendererData(role), nullptr) << role;
    }

    std::set<std::int32_t> actions;
    std::set<std::string> logics, classes, roles, names;
    // The map key must equal the record's own editorID, so a lookup by key and the record agree.
    for (const auto& [editorID, data] : db.objects) {
        EXPECT_EQ(editorID, data->editorID);
        names.insert(data->name);
        for (const auto& table : data->shapeTables) {
            for (const auto& list : table->lists) {
                for (const ObjectShape& shape : list) {
                    actions.insert(shape.collAction);
                    actions.insert(shape.collActionShot);
                }
            }
        }
        for (const auto& logic : data->logicData) {
            logics.insert(logic->name);
        }
        for (const auto& renderer : data->rendererData) {
            classes.insert(renderer->name);
            roles.insert(renderer->type);
        }
    }
    // Only the number of distinct collision actions, on contact and on shot, is compared with
    // kCollActionCount.
    EXPECT_EQ(actions.size(), static_cast<std::size_t>(kCollActionCount));
    EXPECT_EQ(logics, (std::set<std::string>{"boost", "oneway", "bumper", "stopper", "switch", "levelend",
                                             "special", "floorchange"}));
    EXPECT_EQ(classes,
              (std::set<std::string>{"animatedSprite", "quad3d_textrans", "line3d_electric", "terrainQuad"}));
    for (const char* role : {"normal", "shadow", "normalflat", "layer", "inactive", "complete"}) {
        EXPECT_TRUE(roles.count(role)) << role;
    }
    for (const char* name : {"Coin", "ExtraLife", "Crate", "Memory", "Enemy", "TeleporterTarget"}) {
        EXPECT_TRUE(names.count(name)) << name;
    }
    // The kinds the level loader makes by number.
    for (int editorID : {13, 23, 32}) {
        EXPECT_NE(FindObjectDataOrNull(db, editorID), nullptr) << editorID;
    }
}

} // namespace
