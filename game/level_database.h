#pragma once
// "levels.xml": the game's levels and its game-wide settings. The game session loads the
// database once at its start and keeps it until its end: one GameRecord for the `game` element
// (end tunes and the default highscore table) and one LevelRecord per `level` element, found by
// the CRC-32 of the level's `editorID` text. Levels are named "Level%03d" with a 1-based number,
// which is also the level file's name.
//
//   <levels>
//     <game name="..." musicLevelCompl="music/..#" musicGameOver=".." musicStageCompl=".."
//           musicGameCompl="..">
//       <highscore><entry name="Ada" points="5000"/> ...</highscore>
//     </game>
//     <level name="Shown name" editorID="Level001" type=".." difficulty=".." bonus="0" price="0"
//            music="..#" wall="..#" background="..#" tim="1" tak="0" spo="1" pat="1" elt="1"
//            dan="1" startFigur="spo">
//       <terrain><groundTex asset="..#"/> ...</terrain>
//       <mission goal="timeLimit" time="60" complete="stage"/>
//     </level>
//   </levels>

#include "core/guid.h"

#include <libxml/tree.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What ends a level (attribute `goal` of the `mission` element).
enum MissionGoal : std::int32_t {
    kGoalWinzone = 0,             // "winzone": the player reaches a level end
    kGoalCompleteMemoryStone = 1, // "completeMemoryStone": every "Memory" object gone or completed
    kGoalDestroyEnemy = 2,        // "destroyEnemy": every "Enemy" of the level file gone or dead
    kGoalCompleteCrates = 3,      // "completeCrates": every "Crate" gone or completed
    kGoalTimeLimit = 4,           // "timeLimit": `time` seconds have passed
};

// How a finished level is reported (attribute `complete` of the `mission` element).
enum CompleteKind : std::int32_t {
    kCompleteLevel = 0, // "level"
    kCompleteStage = 1, // "stage"
    kCompleteGame = 2,  // "game"
};

// The player's figures; figure f has bit 5 - f of a level's figureMask.
enum PlayerFigure : std::int32_t {
    kFigureTim = 0,
    kFigureTak = 1,
    kFigureSpo = 2,
    kFigurePat = 3,
    kFigureElt = 4,
    kFigureDan = 5,
};
constexpr int kFigureCount = 6;
// The attribute names of the figures, in figure order.
extern const char* const kFigureNames[kFigureCount];

// One `level` element.
struct LevelRecord {
    // Shown in the level selection.
    std::string name;
    // CRC-32 of the `editorID` text ("Level001" ...).
    std::uint32_t key = 0;
    std::string type;
    std::string difficulty;
    // Not 0 for a bonus level.
    std::int32_t bonus = 0;
    // Coins needed to play the level.
    std::int32_t price = 0;
    core::Guid music;
    // Texture of the level's walls.
    core::Guid wall;
    // Textures the terrain chunks choose from; never empty in a stored record.
    std::vector<core::Guid> groundTex;
    core::Guid background;
    std::int32_t goal = kGoalWinzone;
    std::int32_t complete = kCompleteLevel;
    // Seconds of a time-limit mission.
    float time = 0.0f;
    // One bit per figure: bit 5 "tim" ... bit 0 "dan"; set when the attribute's value is odd.
    std::int32_t figureMask = 0x3F;
    // Figure the player starts with; "spo" when absent or not a figure name.
    std::int32_t startFigure = kFigureSpo;

    bool IsFigureAllowed(int figure) const {
        return figure >= 0 && figure < kFigureCount && (figureMask & (1 << (5 - figure))) != 0;
    }
};

// The `game` element.
struct GameRecord {
    struct HighscoreEntry {
        std::string name;
        std::int32_t points = 0;
    };

    std::string name;
    // End tunes; the null Guid when absent.
    core::Guid musicLevelCompl;
    core::Guid musicGameOver;
    core::Guid musicStageCompl;
    core::Guid musicGameCompl;
    // The default highscore table, in file order.
    std::vector<HighscoreEntry> entries;
};

class LevelDatabase {
public:
    LevelDatabase() = default;
    ~LevelDatabase();
    LevelDatabase(const LevelDatabase&) = delete;
    LevelDatabase& operator=(const LevelDatabase&) = delete;

    // Parses the file (through the XML input hook when it is installed) and reads it; false when
    // it cannot be parsed or has no root element (the database then stays empty).
    bool Load(const char* fileName = "levels.xml");
    // Reads a parsed document, which the database keeps and frees; false for a null document or
    // one without a root element. Earlier contents are dropped first.
    bool LoadDocument(xmlDocPtr document);

    // The record with this key; a missing record is fatal ("no xml-data for level %d found in
    // level.xml"). For callers that know the record exists.
    LevelRecord* Find(std::uint32_t key) const;
    // The record with this key, or null: for callers that probe.
    LevelRecord* FindOrNull(std::uint32_t key) const;
    // The record of level index 0, 1, ... ("Level%03d" with index + 1), or null.
    LevelRecord* FindLevel(int index) const;

    // The number of level records.
    int GetLevelCount() const { return static_cast<int>(records_.size()); }
    // The `game` element's record, or null when the file has none.
    const GameRecord* GetGameRecord() const { return game_.get(); }

    // "Level%03d" with index + 1.
    static std::string LevelName(int index);
    // Crc32String of LevelName(index).
    static std::uint32_t LevelKey(int index);

private:
    void Clear();

    // Kept until the database is destroyed.
    xmlDocPtr document_ = nullptr;
    std::map<std::uint32_t, std::unique_ptr<LevelRecord>> records_;
    std::unique_ptr<GameRecord> game_;
};
