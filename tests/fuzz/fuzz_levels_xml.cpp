// libFuzzer target: the input is a "levels.xml". The level database reads the parsed document;
// every level is then looked up by number and by key, and the game record's default highscores
// fill a table.

#include "game/highscore_table.h"
#include "game/level_database.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdint>

namespace {

void Quiet(void*, const char*, ...) {}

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
    return 0;
}
