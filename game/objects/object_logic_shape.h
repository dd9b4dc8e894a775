#pragma once
// Behaviour parameters of an object type for one shape type and variant: each `shape` child of a
// `logic` element of "objects.xml" becomes one ObjectLogicShape of the class that its logic data
// makes (ObjectLogicData::CreateShape). `kind` tells the classes apart; it is not read from the
// file. Floats are the standard atof of the attribute, 0.0 when absent.
//
//   <logic name="boost"><shape type="0" speedAdd="400" speedSet="0" speedAngle="90"/></logic>
//   <logic name="switch"><shape type="0" swobj="Barrier" what="toggle"/></logic>
//   <logic name="levelend"><shape type="0" state="win"/></logic>
//   <logic name="special"><shape type="0" specialfor="2" duration="10" feigndead="0"/></logic>
//   <logic name="floorchange"><shape type="0" friction="0.1" control="0.3"/></logic>
//   <logic name="player">
//     <shape type="2" neutral="boost"><particle name=".." asset="fx/..#" fixpos="1" scale="32"/></shape>
//   </logic>

#include "core/xml_node.h"
#include "game/objects/renderer_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game::ingame::objects {

enum LogicShapeKind : std::int32_t {
    kLogicShapeBase = 0,
    kLogicShapeBoost = 1,
    kLogicShapeSwitch = 2,
    kLogicShapeEnd = 3,
    kLogicShapeSpecial = 4,
    kLogicShapePlayer = 5,
    kLogicShapeFloor = 6,
};

// What a switch does to its target objects (`what`).
enum SwitchWhat : std::int32_t {
    kSwitchEnable = 0,  // "enable", and any other text
    kSwitchDisable = 1, // "disable"
    kSwitchToggle = 2,  // "toggle"
};

// How a level end ends the level (`state`).
enum EndState : std::int32_t {
    kEndNone = 0, // any other text
    kEndWin = 1,  // "win"
    kEndLoose = 2 // "loose"
};

class ObjectLogicShape {
public:
    ObjectLogicShape() = default;
    ObjectLogicShape(const ObjectLogicShape&) = delete;
    ObjectLogicShape& operator=(const ObjectLogicShape&) = delete;
    // Slot 0.
    virtual ~ObjectLogicShape();
    // Slot 1: the type, then the class's own fields.
    virtual void Read(const core::XmlNodeRef& node);

    // Which class (LogicShapeKind).
    std::int32_t kind = kLogicShapeBase;
    // The list the shape is filed in (0..9).
    std::int32_t type = 0;

protected:
    explicit ObjectLogicShape(std::int32_t shapeKind) : kind(shapeKind) {}
};

// Boost, oneway, bumper and stopper floors.
class BoostLogicShape : public ObjectLogicShape {
public:
    BoostLogicShape() : ObjectLogicShape(kLogicShapeBoost) {}
    void Read(const core::XmlNodeRef& node) override;

    float speedAdd = 0.0f;
    float speedSet = 0.0f;
    // Degrees.
    float speedAngle = 0.0f;
};

class SwitchLogicShape : public ObjectLogicShape {
public:
    SwitchLogicShape() : ObjectLogicShape(kLogicShapeSwitch) {}
    void Read(const core::XmlNodeRef& node) override;

    // Crc32String of `swobj`: the objects.xml name of the target objects.
    std::uint32_t swobj = 0;
    std::int32_t what = kSwitchEnable;
};

class EndLogicShape : public ObjectLogicShape {
public:
    EndLogicShape() : ObjectLogicShape(kLogicShapeEnd) {}
    void Read(const core::XmlNodeRef& node) override;

    std::int32_t state = kEndNone;
};

class SpecialLogicShape : public ObjectLogicShape {
public:
    SpecialLogicShape() : ObjectLogicShape(kLogicShapeSpecial) {}
    void Read(const core::XmlNodeRef& node) override;

    // The figure that may collect the special; -1: none.
    std::int32_t specialfor = -1;
    // Seconds.
    float duration = 0.0f;
    float feigndead = 0.0f;
};

// One per figure of the player.
class PlayerLogicShape : public ObjectLogicShape {
public:
    PlayerLogicShape() : ObjectLogicShape(kLogicShapePlayer) {}
    void Read(const core::XmlNodeRef& node) override;

    // The floor kind this figure ignores during a special ("boost", "oneway", "slippery",
    // "sticky", "breakable", "elbarrier").
    std::string neutral;
    // The special's particle effects, one per `particle` child.
    std::vector<ParticleAttachment> particles;
};

// Slippery and sticky floors.
class FloorLogicShape : public ObjectLogicShape {
public:
    FloorLogicShape() : ObjectLogicShape(kLogicShapeFloor) {}
    void Read(const core::XmlNodeRef& node) override;

    float friction = 0.0f;
    float control = 0.0f;
};

} // namespace game::ingame::objects
