// "levels.xml" as the level database reads it: defaults, keyword words, figure bits, missions,
// the game record, duplicates, refused records and the lookups.

#include "core/crc32.h"
#include "core/xml_attr.h"
#include "game/level_database.h"
#include "game_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets a fresh fixture. folder_ is declared before db_, so it is built first and
// outlives the database; the refusal test searches its trace text.
class LevelDb : public testing::Test {
protected:
    // Loads <levels> with the given children.
    void Load(const std::string& children) {
        // ASSERT_TRUE works only in a void function, which is why Load returns nothing. A failed
        // load ends only this helper, so the calling test goes on checking whatever db_ holds.
        ASSERT_TRUE(db_.LoadDocument(gametest::ParseXml("<levels>" + children + "</levels>")));
    }
    // One level "Level001" with a ground texture and the given attributes and children.
    const LevelRecord& LoadLevel(const std::string& attributes, const std::string& children = "") {
        // The ground texture is included because a level without any groundTex is refused. Every
        // call reuses the editorID Level001, so within one test each load replaces the previous
        // record.
        Load("<level editorID=\"Level001\" " + attributes +
             "><terrain><groundTex asset=\"1-0-0-0\"/></terrain>" + children + "</level>");
        const LevelRecord* record = db_.FindOrNull(core::Crc32String("Level001"));
        EXPECT_NE(record, nullptr);
        // If the lookup fails, the EXPECT_NE above has already logged it, and a static default
        // record is returned so the caller still gets a reference.
        static const LevelRecord none;
        return record != nullptr ? *record : none;
    }

    gametest::TempFolder folder_;
    LevelDatabase db_;
};

TEST_F(LevelDb, ABareLevelHasEveryDefault) {
    const LevelRecord& r = LoadLevel("");
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.key, core::Crc32String("Level001"));
    EXPECT_EQ(r.type, "");
    EXPECT_EQ(r.difficulty, "");
    EXPECT_EQ(r.bonus, 0);
    EXPECT_EQ(r.price, 0);
    EXPECT_TRUE(r.music.IsNull());
    EXPECT_TRUE(r.wall.IsNull());
    EXPECT_TRUE(r.background.IsNull());
    EXPECT_EQ(r.goal, kGoalWinzone);
    EXPECT_EQ(r.complete, kCompleteLevel);
    EXPECT_EQ(r.time, 0.0f);
    // 0x3F sets the low six bits, one for each of the six figures, so a bare level allows every
    // figure.
    EXPECT_EQ(r.figureMask, 0x3F);
    EXPECT_EQ(r.startFigure, kFigureSpo);
    // Only a game element creates the game record.
    EXPECT_EQ(db_.GetGameRecord(), nullptr);
    EXPECT_EQ(db_.GetLevelCount(), 1);
}

TEST_F(LevelDb, AttributesAndGroundTexturesAreRead) {
    Load(R"(<level name="Jungle" editorID="Level002" type="jungle" difficulty="hard" bonus="3" price="25"
                   music="a-0-0-0" wall="b-0-0-0" background="c-1-2-3">
              <terrain><groundTex asset="10-0-0-0"/><other/><groundTex asset="20-0-0-0"/></terrain>
              <unknown/>
            </level>)");
    // FindLevel takes a zero-based level number: 1 is Level002, and 0 finds nothing because this
    // document has no Level001.
    const LevelRecord* r = db_.FindLevel(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "Jungle");
    EXPECT_EQ(r->type, "jungle");
    EXPECT_EQ(r->difficulty, "hard");
    EXPECT_EQ(r->bonus, 3);
    EXPECT_EQ(r->price, 25);
    EXPECT_EQ(r->music, core::ParseGuidText("a-0-0-0"));
    EXPECT_EQ(r->wall, core::ParseGuidText("b-0-0-0"));
    EXPECT_EQ(r->background, core::ParseGuidText("c-1-2-3"));
    // The other and unknown elements are skipped, and the ground textures keep their document
    // order.
    ASSERT_EQ(r->groundTex.size(), 2u);
    // Guid text is read as hex words, so "10-0-0-0" gives 0x10 in the first word.
    EXPECT_EQ(r->groundTex[0].w[0], 0x10u);
    EXPECT_EQ(r->groundTex[1].w[0], 0x20u);
    EXPECT_EQ(db_.FindLevel(0), nullptr);
    EXPECT_EQ(db_.FindLevel(-1), nullptr);
}

// A figure attribute keeps its bit only when its number is odd: "0" and "2" clear tak's bit, while
// "3" keeps it. An absent attribute keeps every bit set.
TEST_F(LevelDb, FigureAttributesSetTheirBitWhenOdd) {
    struct Case {
        std::string attributes;
        std::int32_t mask;
    };
    const Case cases[] = {
        {"", 0x3F},
        {"tak=\"0\"", 0x2F},
        {"tak=\"2\"", 0x2F},
        {"tak=\"3\"", 0x3F},
        {"tim=\"0\" dan=\"0\"", 0x1E},
        {"tim=\"0\" tak=\"0\" spo=\"0\" pat=\"0\" elt=\"0\" dan=\"0\"", 0},
        {"spo=\"x\" pat=\"-1\"", 0x37},
    };
    for (const Case& c : cases) {
        // Each pass adds to the same db_ and replaces the previous Level001, so each pass checks
        // only its own attributes.
        const LevelRecord& r = LoadLevel(c.attributes);
        EXPECT_EQ(r.figureMask, c.mask) << c.attributes;
    }
    const LevelRecord& r = LoadLevel("tak=\"0\"");
    EXPECT_TRUE(r.IsFigureAllowed(kFigureTim));
    EXPECT_FALSE(r.IsFigureAllowed(kFigureTak));
    EXPECT_FALSE(r.IsFigureAllowed(6));
}

// The startFigur value must match a lowercase figure name exactly. "Tim", an empty value and an
// absent attribute all give spo, which is figure 2.
TEST_F(LevelDb, StartFigureIsTheExactFigureNameElseSpo) {
    struct Case {
        const char* attribute;
        std::int32_t figure;
    };
    const Case cases[] = {
        {"startFigur=\"tim\"", 0},
        {"startFigur=\"tak\"", 1},
        {"startFigur=\"spo\"", 2},
        {"startFigur=\"pat\"", 3},
        {"startFigur=\"elt\"", 4},
        {"startFigur=\"dan\"", 5},
        {"", 2},
        {"startFigur=\"Tim\"", 2},
        {"startFigur=\"\"", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadLevel(c.attribute).startFigure, c.figure) << c.attribute;
    }
}

TEST_F(LevelDb, MissionGoalsAndCompletesByTheirWords) {
    struct Case {
        const char* mission;
        std::int32_t goal, complete;
        float time;
    };
    // Words are case-sensitive, and a timeLimit goal without a time keeps 0. In the last case the
    // second mission has no goal, so the goal is winzone again, while its unknown complete word
    // leaves the stage value from the first mission.
    const Case cases[] = {
        {"", kGoalWinzone, kCompleteLevel, 0.0f},
        {"<mission/>", kGoalWinzone, kCompleteLevel, 0.0f},
        {"<mission goal=\"winzone\" complete=\"level\"/>", kGoalWinzone, kCompleteLevel, 0.0f},
        {"<mission goal=\"completeMemoryStone\" complete=\"stage\"/>", kGoalCompleteMemoryStone,
         kCompleteStage, 0.0f},
        {"<mission goal=\"destroyEnemy\" complete=\"game\"/>", kGoalDestroyEnemy, kCompleteGame, 0.0f},
        {"<mission goal=\"completeCrates\"/>", kGoalCompleteCrates, kCompleteLevel, 0.0f},
        {"<mission goal=\"timeLimit\" time=\"12.5\"/>", kGoalTimeLimit, kCompleteLevel, 12.5f},
        {"<mission goal=\"timeLimit\"/>", kGoalTimeLimit, kCompleteLevel, 0.0f},
        {"<mission goal=\"TimeLimit\" complete=\"Game\"/>", kGoalWinzone, kCompleteLevel, 0.0f},
        {"<mission goal=\"destroyEnemy\" complete=\"stage\"/><mission complete=\"bogus\"/>", kGoalWinzone,
         kCompleteStage, 0.0f},
    };
    for (const Case& c : cases) {
        const LevelRecord& r = LoadLevel("", c.mission);
        EXPECT_EQ(r.goal, c.goal) << c.mission;
        EXPECT_EQ(r.complete, c.complete) << c.mission;
        EXPECT_EQ(r.time, c.time) << c.mission;
    }
}

// An absent musicStageCompl stays null. Only entry children become highscores, an entry without
// points scores 0, and the game element adds no level.
TEST_F(LevelDb, TheGameRecordHoldsTheEndTunesAndDefaultHighscores) {
    Load(R"(<game name="Kestrabol" musicLevelCompl="1-0-0-0" musicGameOver="2-0-0-0" musicGameCompl="4-0-0-0">
              <highscore><entry name="Ada" points="500"/><skip/><entry name="Bo"/></highscore>
            </game>)");
    const GameRecord* game = db_.GetGameRecord();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->name, "Kestrabol");
    EXPECT_EQ(game->musicLevelCompl.w[0], 1u);
    EXPECT_EQ(game->musicGameOver.w[0], 2u);
    EXPECT_TRUE(game->musicStageCompl.IsNull());
    EXPECT_EQ(game->musicGameCompl.w[0], 4u);
    ASSERT_EQ(game->entries.size(), 2u);
    EXPECT_EQ(game->entries[0].name, "Ada");
    EXPECT_EQ(game->entries[0].points, 500);
    EXPECT_EQ(game->entries[1].name, "Bo");
    EXPECT_EQ(game->entries[1].points, 0);
    EXPECT_EQ(db_.GetLevelCount(), 0);
}

// The second Level001 replaces the first. The third has no groundTex, so it is refused and the
// second stays. Level002's empty terrain is refused the same way.
TEST_F(LevelDb, ALaterLevelReplacesAnEarlierOneAndRecordsWithoutGroundAreRefused) {
    Load(R"(<level name="first" editorID="Level001"><terrain><groundTex asset="1-0-0-0"/></terrain></level>
            <level name="second" editorID="Level001"><terrain><groundTex asset="2-0-0-0"/></terrain></level>
            <level name="no ground" editorID="Level001"/>
            <level name="no ground either" editorID="Level002"><terrain/></level>)");
    EXPECT_EQ(db_.GetLevelCount(), 1);
    ASSERT_NE(db_.FindLevel(0), nullptr);
    EXPECT_EQ(db_.FindLevel(0)->name, "second");
    EXPECT_EQ(db_.FindLevel(1), nullptr);
    const std::string trace = folder_.TraceText();
    EXPECT_NE(trace.find("levels.xml: level \"Level001\" has no groundTex; refused"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("\"Level002\""), std::string::npos) << trace;
}

TEST_F(LevelDb, LevelNamesAndKeys) {
    // LevelName counts from 0 but names from 001, padded to three digits, so 41 gives Level042;
    // LevelKey is the CRC-32 of that name.
    EXPECT_EQ(LevelDatabase::LevelName(0), "Level001");
    EXPECT_EQ(LevelDatabase::LevelName(41), "Level042");
    EXPECT_EQ(LevelDatabase::LevelKey(0), core::Crc32String("Level001"));
}

TEST_F(LevelDb, FindIsFatalForAMissingLevelWhileTheProbeGivesNull) {
    LoadLevel("");
    EXPECT_EQ(db_.Find(core::Crc32String("Level001")), db_.FindOrNull(core::Crc32String("Level001")));
    EXPECT_EQ(db_.FindOrNull(12345), nullptr);
    const std::uint32_t key = core::Crc32String("Level099");
    // The key is printed as a signed 32-bit number, so a CRC with its top bit set shows as
    // negative.
    const std::string expected =
        "no xml-data for level " + std::to_string(static_cast<std::int32_t>(key)) + " found in level.xml";
    // EXPECT_EXIT runs the block in a child process, so unsetting the display variables affects
    // only the child. An exit status of 666 arrives as 666 & 0xFF = 154.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            db_.Find(key);
        },
        testing::ExitedWithCode(666 & 0xFF), expected);
}

// A missing file, cut-off XML and a null document each make loading fail and add nothing.
TEST_F(LevelDb, UnreadableFilesLeaveTheDatabaseEmpty) {
    EXPECT_FALSE(db_.Load("no-such-levels.xml"));
    gametest::WriteBytes(folder_.File("broken.xml"), {'<', 'l', 'e'});
    EXPECT_FALSE(db_.Load("broken.xml"));
    EXPECT_FALSE(db_.LoadDocument(nullptr));
    EXPECT_EQ(db_.GetLevelCount(), 0);
    // A root element named l is accepted, and Load with no name reads levels.xml.
    gametest::WriteBytes(folder_.File("levels.xml"),
                         {'<', 'l', '>', '<', 'g', 'a', 'm', 'e', '/', '>', '<', '/', 'l', '>'});
    EXPECT_TRUE(db_.Load());
    EXPECT_NE(db_.GetGameRecord(), nullptr);
}

} // namespace
