#pragma once
// One `object` element of "objects.xml" (ObjectData), or the `player` element (PlayerData): what
// every object of that kind shares. Level objects keep a pointer to their ObjectData and read
// their collision action, points, health, bounce factor, speeds and sounds from its tables, their
// renderers and animations from its renderer data, and their behaviour from its logic data. The
// object data owns everything in its four lists.
//
//   <object editorID="4" name="Coin" sizeX="16" sizeY="16" speedFactorX="0" speedFactorY="0"
//           maxHealth="1" damage="0" static="true">
//     <renderer name="animatedSprite" type="normal" ...>...</renderer>
//     <objdata><shape type="0" collAction="destroy" points="10"/></objdata>
//     <snddata><shape type="0" onDead="sfx/coin#"/></snddata>
//     <logic name="special">...</logic>
//   </object>
//   <player sizeX="24" sizeY="24" maxHealth="100" damage="10" initLifes="3" lifePoints="1000"
//           exlifeSnd="sfx/..#" charSwitchPart="fx/..#"> renderer, logic "player", snddata </player>

#include "core/guid.h"
#include "core/xml_node.h"
#include "game/objects/object_logic_data.h"
#include "game/objects/object_renderer.h"
#include "game/objects/object_shape.h"
#include "game/objects/object_sound_set.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game::ingame::objects {

class ObjectData {
public:
    ObjectData() = default;
    ObjectData(const ObjectData&) = delete;
    ObjectData& operator=(const ObjectData&) = delete;

    // Slot 0.
    virtual ~ObjectData();
    // Slot 1: the element's attributes (the children are the database's to read). A negative
    // size is refused (traced) and reads as 0.
    virtual void Read(const core::XmlNodeRef& node);

    // The number that level files place the object by; -1 when absent.
    std::int32_t editorID = -1;
    // The kind's name; the level and the touches compare it ("Coin", "ExtraLife", "Crate",
    // "Memory", "Enemy", "TeleporterTarget").
    std::string name;
    // Crc32String of name.
    std::uint32_t nameHash = 0;
    // Footprint along x and z, in world units.
    std::int32_t sizeX = 0;
    std::int32_t sizeY = 0;
    float speedFactorX = 0.0f;
    float speedFactorY = 0.0f;
    float maxHealth = 0.0f;
    float damage = 0.0f;
    // Read and kept; no behaviour depends on it.
    bool isStatic = true;
    // The player's lives at the start.
    std::int32_t initLifes = 3;
    // Every multiple of this score gives an extra life.
    std::int32_t lifePoints = 1000;
    // Sample played for an extra life.
    core::Guid exlifeSnd;
    // Particle effect of a figure switch.
    core::Guid charSwitchPart;
    std::vector<std::unique_ptr<ObjectRenderer>> rendererData;
    std::vector<std::unique_ptr<ObjectLogicData>> logicData;
    std::vector<std::unique_ptr<ObjectShapeTable>> shapeTables;
    std::vector<std::unique_ptr<ObjectSoundTable>> soundTables;

    // The first renderer data whose role (`type`) is this, or null.
    const ObjectRenderer* FindRendererData(const char* role) const;
};

// The player element: the same fields, the same read.
class PlayerData : public ObjectData {};

} // namespace game::ingame::objects
