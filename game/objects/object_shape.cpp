/*
 * Reads `objdata` tables. ReadObjectShapeTable walks the `shape` children in order and hands each
 * one the last accepted shape, so moveSpeed and turnSpeed carry forward. It files each accepted
 * shape by type and counts it. GetObjectShape copies an entry back out after checking its bounds.
 */
#include "game/objects/object_shape.h"

#include "core/trace.h"

#include <cstdlib>

namespace game::ingame::objects {

namespace {

// atof of the attribute when present, else `value`.
float FloatOr(const core::XmlNodeRef& node, const char* name, float value) {
    const core::XmlNodeRef attribute = node.FindAttribute(name);
    return attribute.IsNull() ? value : static_cast<float>(std::atof(attribute.GetText()));
}

} // namespace

ObjectShape ReadObjectShape(const core::XmlNodeRef& node, const ObjectShape& previous) {
    ObjectShape shape;
    shape.type = node.GetIntAttribute("type", 0);
    shape.collAction = ParseCollAction(node.GetStringAttribute("collAction"));
    shape.collSubAction = ParseCollSubAction(node.GetStringAttribute("collSubAction"));
    shape.collActionShot = ParseCollAction(node.GetStringAttribute("collActionShot"));
    // bounceFc, respawnTime and deadTime fall back to a fresh shape's defaults (0.9, 0.0 and
    // 20.0), never to the previous shape's values.
    shape.bounceFc = FloatOr(node, "bounceFc", shape.bounceFc);
    shape.points = node.GetIntAttribute("points", 0);
    shape.health = node.GetIntAttribute("health", 0);
    shape.maxHealth = node.GetIntAttribute("maxHealth", 0);
    shape.damage = node.GetIntAttribute("damage", 0);
    // Inherited from `previous`: with moveSpeed="120" on one shape and none on the next, both get
    // 120. A first shape without the attribute gets 80.
    shape.moveSpeed = FloatOr(node, "moveSpeed", previous.moveSpeed);
    shape.turnSpeed = FloatOr(node, "turnSpeed", previous.turnSpeed);
    shape.respawnTime = FloatOr(node, "respawnTime", shape.respawnTime);
    shape.deadTime = FloatOr(node, "deadTime", shape.deadTime);
    return shape;
}

std::unique_ptr<ObjectShapeTable> ReadObjectShapeTable(const core::XmlNodeRef& node) {
    auto table = std::make_unique<ObjectShapeTable>();
    ObjectShape previous;
    for (core::XmlNodeRef child = node.GetFirstChild(); child; child = child.GetNext()) {
        if (!child.IsElement("shape")) {
            continue;
        }
        const ObjectShape shape = ReadObjectShape(child, previous);
        if (!IsShapeType(shape.type)) {
            core::debug::TraceError("objects.xml: objdata shape type %d outside 0..9; refused\n", shape.type);
            continue;
        }
        // `previous` advances only for accepted shapes, so a refused shape's speeds never carry
        // over to the next one.
        previous = shape;
        table->lists[shape.type].push_back(shape);
        // The count is the total over all lists, not the number of types used.
        ++table->count;
    }
    return table;
}

bool GetObjectShape(const ObjectShapeTable& table, int type, int index, ObjectShape& shape) {
    // Every bound is checked before `lists[type]` is indexed, so a failed lookup leaves `shape`
    // exactly as the caller passed it.
    if (type < 0 || type >= table.count || !IsShapeType(type) || index < 0 ||
        static_cast<std::size_t>(index) >= table.lists[type].size()) {
        return false;
    }
    shape = table.lists[type][static_cast<std::size_t>(index)];
    return true;
}

} // namespace game::ingame::objects
