#pragma once
// The collision and game values of an object type per shape type and variant: one
// ObjectShapeTable per `objdata` element of an `object` in "objects.xml", one ObjectShape per
// `shape` child, filed in the list of its `type`.
//
//   <objdata>
//     <shape type="0" collAction="destroy" collSubAction="crate" collActionShot="shotdead"
//            bounceFc="0.9" points="10" health="5" maxHealth="10" damage="1" moveSpeed="80"
//            turnSpeed="0" respawnTime="5" deadTime="20"/>
//   </objdata>

#include "core/xml_node.h"
#include "game/objects/coll_action.h"
#include "game/objects/shape_type.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game::ingame::objects {

struct ObjectShape {
    // Moving speed of a shape that neither it nor an earlier shape of its table sets: the
    // enemies' speed without shape data.
    static constexpr float kDefaultMoveSpeed = 80.0f;

    // The list the shape is filed in (0..9).
    std::int32_t type = 0;
    std::int32_t collAction = kCollBounce;
    std::int32_t collSubAction = kCollSubNone;
    std::int32_t collActionShot = kCollBounce;
    float bounceFc = 0.9f;
    std::int32_t points = 0;
    std::int32_t health = 0;
    std::int32_t maxHealth = 0;
    std::int32_t damage = 0;
    // These two are only written when their attribute is present: a shape without them keeps
    // the values of the shape read before it in the same table.
    float moveSpeed = kDefaultMoveSpeed;
    float turnSpeed = 0.0f;
    float respawnTime = 0.0f;
    float deadTime = 20.0f;
};

// One `objdata` element.
struct ObjectShapeTable {
    // The number of shapes filed.
    std::int32_t count = 0;
    std::vector<ObjectShape> lists[kShapeTypeCount];
};

// A `shape` element; moveSpeed and turnSpeed come from `previous` unless the element sets them.
ObjectShape ReadObjectShape(const core::XmlNodeRef& node, const ObjectShape& previous = ObjectShape{});

// An `objdata` element: every `shape` child in order; a shape whose type lies outside 0..9 is
// refused (traced, not counted).
std::unique_ptr<ObjectShapeTable> ReadObjectShapeTable(const core::XmlNodeRef& node);

// Copies entry `index` of list `type` out: true when type is below the table's count and 10 and
// the list has that entry; else false and `shape` untouched.
bool GetObjectShape(const ObjectShapeTable& table, int type, int index, ObjectShape& shape);

} // namespace game::ingame::objects
