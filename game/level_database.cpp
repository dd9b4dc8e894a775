/*
 * Turns the parsed levels.xml tree into records the game looks up. LoadDocument walks the root's
 * children: ReadLevel builds a LevelRecord for each `level` element, with ReadMission filling its
 * goal fields, and ReadGame builds the GameRecord. Level records are stored under the CRC-32 of
 * their editorID. LevelKey computes the same value from a level index, so FindLevel(0) finds the
 * record whose editorID is "Level001". The libxml document is kept beside the records and is freed
 * only in Clear, which LoadDocument runs first and the destructor runs.
 */
#include "game/level_database.h"

#include "core/crash.h"
#include "core/crc32.h"
#include "core/trace.h"
#include "core/xml_attr.h"
#include "core/xml_node.h"

#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Indexed by PlayerFigure. ReadLevel reads each name as an attribute and also compares it with
// `startFigur`, so the order must match the enum.
const char* const kFigureNames[kFigureCount] = {"tim", "tak", "spo", "pat", "elt", "dan"};

namespace {

using core::XmlNodeRef;

struct Keyword {
    const char* word;
    std::int32_t code;
};

// Matching is exact and case-sensitive, so "WinZone" is not a known word.
constexpr Keyword kGoalWords[] = {
    {"winzone", kGoalWinzone},           {"completeMemoryStone", kGoalCompleteMemoryStone},
    {"destroyEnemy", kGoalDestroyEnemy}, {"completeCrates", kGoalCompleteCrates},
    {"timeLimit", kGoalTimeLimit},
};

constexpr Keyword kCompleteWords[] = {
    {"level", kCompleteLevel},
    {"stage", kCompleteStage},
    {"game", kCompleteGame},
};

// The code of an exactly matching word, else `unchanged`.
template <std::size_t N>
std::int32_t ParseKeyword(const char* text, const Keyword (&words)[N], std::int32_t unchanged) {
    for (const Keyword& k : words) {
        if (std::strcmp(text, k.word) == 0) {
            return k.code;
        }
    }
    return unchanged;
}

void ReadMission(const XmlNodeRef& mission, LevelRecord& record) {
    // `time` is set only when the attribute exists, so an absent one keeps the record's value (0
    // for a fresh record). atof gives 0 for text that is not a number.
    if (const XmlNodeRef time = mission.FindAttribute("time"); !time.IsNull()) {
        record.time = static_cast<float>(std::atof(time.GetText()));
    }
    // An unknown goal word falls back to winzone, while an unknown `complete` word keeps the
    // record's current value. With several `mission` elements, the last one decides the goal.
    record.goal = ParseKeyword(mission.GetStringAttribute("goal"), kGoalWords, kGoalWinzone);
    record.complete = ParseKeyword(mission.GetStringAttribute("complete"), kCompleteWords, record.complete);
}

std::unique_ptr<LevelRecord> ReadLevel(const XmlNodeRef& level) {
    auto record = std::make_unique<LevelRecord>();
    record->name = level.GetStringAttribute("name");
    // Two levels with the same editorID get the same key, and LoadDocument keeps the later one.
    record->key = core::Crc32String(level.GetStringAttribute("editorID"));
    record->type = level.GetStringAttribute("type");
    record->bonus = level.GetIntAttribute("bonus", 0);
    record->difficulty = level.GetStringAttribute("difficulty");
    record->price = level.GetIntAttribute("price", 0);
    record->music = core::ReadGuidAttribute(level, "music");
    record->wall = core::ReadGuidAttribute(level, "wall");
    record->background = core::ReadGuidAttribute(level, "background");
    std::int32_t mask = 0;
    for (int figure = 0; figure < kFigureCount; ++figure) {
        // An absent figure attribute defaults to 1, so the figure is allowed. Only the lowest bit
        // counts: tak="0" clears bit 4 and gives 0x2F, and tak="2" clears it too.
        if ((level.GetIntAttribute(kFigureNames[figure], 1) & 1) != 0) {
            mask |= 1 << (5 - figure);
        }
    }
    record->figureMask = mask;
    // The figure names all differ, so at most one matches. A value matching none keeps the
    // record's default kFigureSpo.
    const char* start = level.GetStringAttribute("startFigur", kFigureNames[kFigureSpo]);
    for (int figure = 0; figure < kFigureCount; ++figure) {
        if (std::strcmp(start, kFigureNames[figure]) == 0) {
            record->startFigure = figure;
        }
    }
    // Only `groundTex` elements directly inside `terrain` count. Several `terrain` elements add to
    // the same list in file order.
    for (XmlNodeRef child = level.GetFirstChild(); child; child = child.GetNext()) {
        if (child.IsElement("terrain")) {
            for (XmlNodeRef tex = child.GetFirstChild(); tex; tex = tex.GetNext()) {
                if (tex.IsElement("groundTex")) {
                    record->groundTex.push_back(core::ReadGuidAttribute(tex, "asset"));
                }
            }
        } else if (child.IsElement("mission")) {
            ReadMission(child, *record);
        }
    }
    return record;
}

std::unique_ptr<GameRecord> ReadGame(const XmlNodeRef& game) {
    auto record = std::make_unique<GameRecord>();
    record->name = game.GetStringAttribute("name");
    record->musicLevelCompl = core::ReadGuidAttribute(game, "musicLevelCompl");
    record->musicGameOver = core::ReadGuidAttribute(game, "musicGameOver");
    record->musicStageCompl = core::ReadGuidAttribute(game, "musicStageCompl");
    record->musicGameCompl = core::ReadGuidAttribute(game, "musicGameCompl");
    // Every `highscore` element adds its entries to one list, and an absent `points` reads as 0.
    for (XmlNodeRef child = game.GetFirstChild(); child; child = child.GetNext()) {
        if (!child.IsElement("highscore")) {
            continue;
        }
        for (XmlNodeRef entry = child.GetFirstChild(); entry; entry = entry.GetNext()) {
            if (entry.IsElement("entry")) {
                record->entries.push_back(
                    {entry.GetStringAttribute("name"), entry.GetIntAttribute("points", 0)});
            }
        }
    }
    return record;
}

} // namespace

LevelDatabase::~LevelDatabase() {
    Clear();
}

void LevelDatabase::Clear() {
    records_.clear();
    game_.reset();
    // document_ is set to null after freeing, so a later Clear or the destructor does not free it
    // again.
    if (document_ != nullptr) {
        xmlFreeDoc(document_);
        document_ = nullptr;
    }
}

bool LevelDatabase::Load(const char* fileName) {
    // A file libxml cannot parse gives a null document, which LoadDocument turns into false after
    // emptying the database.
    return LoadDocument(xmlReadFile(fileName, nullptr, 0));
}

bool LevelDatabase::LoadDocument(xmlDocPtr document) {
    Clear();
    // The document is taken even when it has no root element, so it is freed by the next Clear and
    // not by the caller.
    document_ = document;
    const XmlNodeRef root(document != nullptr ? xmlDocGetRootElement(document) : nullptr);
    if (root.IsNull()) {
        return false;
    }
    for (XmlNodeRef child = root.GetFirstChild(); child; child = child.GetNext()) {
        if (child.IsElement("level")) {
            std::unique_ptr<LevelRecord> record = ReadLevel(child);
            // A refused level never enters records_, so Find on its key is fatal and FindOrNull
            // returns null.
            if (record->groundTex.empty()) {
                // The terrain picks its chunk textures from this list.
                core::debug::TraceError("levels.xml: level \"%s\" has no groundTex; refused\n",
                                        child.GetStringAttribute("editorID"));
                continue;
            }
            // A repeated key replaces the earlier record.
            records_[record->key] = std::move(record);
        } else if (child.IsElement("game")) {
            // A second `game` element replaces the first.
            game_ = ReadGame(child);
        }
    }
    // True even when no level was stored.
    return true;
}

LevelRecord* LevelDatabase::Find(std::uint32_t key) const {
    LevelRecord* record = FindOrNull(key);
    if (record == nullptr) {
        core::debug::Crash("no xml-data for level %d found in level.xml", static_cast<int>(key));
    }
    return record;
}

LevelRecord* LevelDatabase::FindOrNull(std::uint32_t key) const {
    const auto found = records_.find(key);
    return found != records_.end() ? found->second.get() : nullptr;
}

LevelRecord* LevelDatabase::FindLevel(int index) const {
    // A negative index returns null without computing a key.
    return index >= 0 ? FindOrNull(LevelKey(index)) : nullptr;
}

std::string LevelDatabase::LevelName(int index) {
    char name[32];
    // Index 0 gives "Level001" and 41 gives "Level042". Numbers past 999 simply use more digits.
    std::snprintf(name, sizeof name, "Level%03d", index + 1);
    return name;
}

std::uint32_t LevelDatabase::LevelKey(int index) {
    return core::Crc32String(LevelName(index).c_str());
}
