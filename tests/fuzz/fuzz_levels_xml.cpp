// libFuzzer target: the input is a "levels.xml". The level database reads the parsed document;
// every level is then looked up by number and by key, and the game record's default highscores
// fill a table and are entered into it as a game's end enters a score. The first levels are played
// as the game plays them: a profile of the fewest, no and the most coins carried into the craft of
// a level built with the record (its price, ground textures, figures, start figure and mission),
// then a few frames of play.

#include "fuzz_game_rig.h"
#include "game/game_session.h"
#include "game/highscore_table.h"
#include "game/level_database.h"
#include "game/profile_store.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

void Quiet(void*, const char*, ...) {}

// Levels played for each input.
constexpr int kLevelsPlayed = 3;

void PlayLevel(const LevelRecord& record) {
    const std::vector<LevelObjectRecord> objects = {fuzzrig::Object(fuzzrig::kCoin, 220, 192),
                                                    fuzzrig::Object(fuzzrig::kExtraLife, 160, 240)};
    std::unique_ptr<Level> level = fuzzrig::BuildLevel(objects, record);
    if (level == nullptr || level->player == nullptr) {
        __builtin_trap();
    }
    game::ingame::objects::Player& craft = *level->player;
    for (const std::int32_t coins :
         {std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max()}) {
        ProfileSlot profile{};
        profile.coins = coins;
        profile.lives = 3;
        craft.coins = 0;
        CarryProfileIntoCraft(profile, record.price, craft);
        const std::int64_t expected = std::clamp<std::int64_t>(
            static_cast<std::int64_t>(coins) - record.price, std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max());
        if (craft.coins != expected) {
            __builtin_trap();
        }
    }
    fuzzrig::Play(*level, 12);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        xmlSetGenericErrorFunc(nullptr, Quiet);
        return true;
    }();
    (void)quiet;
    xmlDocPtr document = xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size),
                                       "levels.xml", nullptr, XML_PARSE_NONET);
    LevelDatabase db;
    db.LoadDocument(document);
    for (int i = -1; i <= db.GetLevelCount() + 1; ++i) {
        if (const LevelRecord* record = db.FindLevel(i)) {
            if (db.FindOrNull(record->key) != record || record->groundTex.empty()) {
                __builtin_trap();
            }
            volatile bool allowed = record->IsFigureAllowed(record->startFigure);
            (void)allowed;
        }
    }
    HighscoreTable table;
    table.SetDefaults(db.GetGameRecord());
    if (const GameRecord* game = db.GetGameRecord()) {
        for (const GameRecord::HighscoreEntry& entry : game->entries) {
            table.Insert(entry.points, u"Fuzz", "");
        }
    }
    int played = 0;
    for (int i = 0; i < db.GetLevelCount() && played < kLevelsPlayed; ++i) {
        if (const LevelRecord* record = db.FindLevel(i)) {
            PlayLevel(*record);
            ++played;
        }
    }
    return 0;
}
