#pragma once
// The `logic` elements of "objects.xml": each becomes one ObjectLogicData of the class its `name`
// chooses, holding its `shape` children as ObjectLogicShape records of that class in ten lists by
// shape type. Deko objects take the list of their shape type and the entry of their variant
// index; switches the first shape of list 0; the player the first shape of its figure's list.
//
//   logic name                              class              its shapes
//   "boost", "oneway", "bumper", "stopper"  BoostLogicData     BoostLogicShape
//   "switch"                                SwitchLogicData    SwitchLogicShape
//   "levelend"                              EndLogicData       EndLogicShape
//   "special"                               SpecialLogicData   SpecialLogicShape
//   "floorchange"                           FloorLogicData     FloorLogicShape
//   "player" (player element only)          PlayerLogicData    PlayerLogicShape

#include "core/xml_node.h"
#include "game/objects/object_logic_shape.h"
#include "game/objects/shape_type.h"

#include <memory>
#include <string>
#include <vector>

namespace game::ingame::objects {

class ObjectLogicData {
public:
    ObjectLogicData() = default;
    ObjectLogicData(const ObjectLogicData&) = delete;
    ObjectLogicData& operator=(const ObjectLogicData&) = delete;

    // Slot 0: a new shape of this data's class, already read from the node.
    virtual std::unique_ptr<ObjectLogicShape> CreateShape(const core::XmlNodeRef& node) const;
    // Slot 1.
    virtual ~ObjectLogicData();

    // name := the `name` attribute; then every `shape` child, in order, is made by CreateShape and
    // appended to the list of its type (a type outside 0..9 is refused and traced).
    void Read(const core::XmlNodeRef& node);

    // The logic name: deko objects choose their boost, bumper, stopper and oneway behaviour by it.
    std::string name;
    std::vector<std::unique_ptr<ObjectLogicShape>> lists[kShapeTypeCount];

protected:
    template <typename Shape>
    static std::unique_ptr<ObjectLogicShape> ReadShape(const core::XmlNodeRef& node) {
        auto shape = std::make_unique<Shape>();
        shape->Read(node);
        return shape;
    }
};

class PlayerLogicData : public ObjectLogicData {
public:
    std::unique_ptr<ObjectLogicShape> CreateShape(const core::XmlNodeRef& node) const override;
};

class BoostLogicData : public ObjectLogicData {
public:
    std::unique_ptr<ObjectLogicShape> CreateShape(const core::XmlNodeRef& node) const override;
};

class SwitchLogicData : public ObjectLogicData {
public:
    std::unique_ptr<ObjectLogicShape> CreateShape(const core::XmlNodeRef& node) const override;
};

class EndLogicData : public ObjectLogicData {
public:
    std::unique_ptr<ObjectLogicShape> CreateShape(const core::XmlNodeRef& node) const override;
};

class SpecialLogicData : public ObjectLogicData {
public:
    std::unique_ptr<ObjectLogicShape> CreateShape(const core::XmlNodeRef& node) const override;
};

class FloorLogicData : public ObjectLogicData {
public:
    std::unique_ptr<ObjectLogicShape> CreateShape(const core::XmlNodeRef& node) const override;
};

// The index-th shape of list `type`; null when the type lies outside 0..9 or the list is shorter.
ObjectLogicShape* GetLogicShape(int type, int index, const ObjectLogicData& data);

// A new logic data of the class an object's logic name chooses (table above); null for any
// other name, "player" included (only the player element has player logic).
std::unique_ptr<ObjectLogicData> MakeObjectLogicData(const char* name);

} // namespace game::ingame::objects
