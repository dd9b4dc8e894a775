// libFuzzer target: the input is an "objects.xml". The object database reads the parsed document;
// every table of every object and of the player is then asked for every shape type (in range or
// not) and the first entries, logic shapes must be of the class their kind names, and renderer
// data is copied. Then the numbers meet play: a level with one of every object the file gives
// (those a level file can name), in a ring about the craft, is built from the file as the game
// builds it and played for a few frames, the craft steering round and firing; and once more with
// the craft started far out in the world, as a level file's start point may put it.

#include "fuzz_game_rig.h"
#include "game/level_database.h"
#include "game/objects/object_database.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace game::ingame::objects;

void Quiet(void*, const char*, ...) {}

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool KindMatchesClass(const ObjectLogicShape& shape) {
    switch (shape.kind) {
    case kLogicShapeBoost:
        return dynamic_cast<const BoostLogicShape*>(&shape) != nullptr;
    case kLogicShapeSwitch:
        return dynamic_cast<const SwitchLogicShape*>(&shape) != nullptr;
    case kLogicShapeEnd:
        return dynamic_cast<const EndLogicShape*>(&shape) != nullptr;
    case kLogicShapeSpecial:
        return dynamic_cast<const SpecialLogicShape*>(&shape) != nullptr;
    case kLogicShapePlayer:
        return dynamic_cast<const PlayerLogicShape*>(&shape) != nullptr;
    case kLogicShapeFloor:
        return dynamic_cast<const FloorLogicShape*>(&shape) != nullptr;
    default:
        return false;
    }
}

void Exercise(const ObjectData& data) {
    for (int type = -1; type <= kShapeTypeCount; ++type) {
        for (int index = -1; index < 3; ++index) {
            for (const auto& table : data.shapeTables) {
                ObjectShape shape;
                if (GetObjectShape(*table, type, index, shape)) {
                    Check(shape.type == type);
                }
            }
            for (const auto& table : data.soundTables) {
                ObjectSoundSet set;
                if (GetObjectSoundSet(*table, type, index, set)) {
                    Check(set.type == type);
                }
            }
            for (const auto& logic : data.logicData) {
                if (const ObjectLogicShape* shape = GetLogicShape(type, index, *logic)) {
                    Check(shape->type == type && KindMatchesClass(*shape));
                }
            }
            for (const auto& renderer : data.rendererData) {
                RendererShape shape;
                if (renderer->GetShape(type, index, shape)) {
                    Check(shape.type == type && shape.columns >= 0 && shape.rows >= 0);
                }
                Vec3 min, max;
                renderer->GetQuadBounds(index, min, max);
            }
        }
    }
    for (const auto& renderer : data.rendererData) {
        Check(renderer->columns > 0 && renderer->rows > 0 && renderer->tilesPerTexture > 0);
        ObjectRenderer copy = *renderer;
        Check(copy.quads.size() == renderer->quads.size());
    }
    Check(data.sizeX >= 0 && data.sizeY >= 0);
}

// Objects placed in the level at most.
constexpr std::size_t kMostObjects = 24;

void PlayTheObjects(const ObjectDatabase& db, const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzzrig::ScratchFile("objects-input.xml");
    if (!fuzzrig::WriteFile(path, data, size)) {
        return;
    }
    // The level reads the file itself, and a file it cannot read ends the game: only one that reads.
    xmlDocPtr again = xmlReadFile(path.c_str(), nullptr, 0);
    if (again == nullptr) {
        return;
    }
    xmlFreeDoc(again);
    std::vector<LevelObjectRecord> objects;
    for (const auto& [editorID, object] : db.objects) {
        if (editorID < 0 || editorID > 255 || objects.size() == kMostObjects) {
            continue;
        }
        const float angle = static_cast<float>(objects.size()) * 0.26f;
        const auto x = static_cast<std::int16_t>(192.0f + 72.0f * std::cos(angle));
        const auto z = static_cast<std::int16_t>(192.0f + 72.0f * std::sin(angle));
        const auto id = static_cast<std::uint8_t>(editorID);
        objects.push_back(
            fuzzrig::Object(id, x, z, static_cast<std::uint8_t>(id % 3), static_cast<std::uint8_t>(id % 10)));
    }
    static const LevelRecord record;
    for (const float start : {192.0f, 2.0e9f}) {
        std::unique_ptr<Level> level = fuzzrig::BuildLevel(objects, record, path);
        if (level->player) {
            level->player->SetPosition({start, 0.0f, start});
        }
        fuzzrig::Play(*level, 16);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        xmlSetGenericErrorFunc(nullptr, Quiet);
        return true;
    }();
    (void)quiet;
    xmlDocPtr document = xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size),
                                       "objects.xml", nullptr, XML_PARSE_NONET);
    ObjectDatabase db;
    LoadObjectsDocument(db, document);
    for (const auto& [editorID, object] : db.objects) {
        Check(FindObjectDataOrNull(db, editorID) == object.get());
        Exercise(*object);
    }
    if (db.player != nullptr) {
        Exercise(*db.player);
    }
    if (document != nullptr) {
        PlayTheObjects(db, data, size);
    }
    ClearObjectDatabase(db);
    return 0;
}
