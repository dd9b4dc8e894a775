#pragma once
// The sounds of an object type per shape type and variant: one ObjectSoundTable per `snddata`
// element of "objects.xml", one ObjectSoundSet per `shape` child, filed in the list of its `type`.
// Each attribute names a sample asset (or a written Guid).
//
//   <snddata>
//     <shape type="0" onAppear="sfx/..#" onDead="sfx/..#" onShoot="sfx/..#" onBounce="sfx/..#"
//            onComplete="sfx/..#"/>
//   </snddata>

#include "core/guid.h"
#include "core/xml_node.h"
#include "game/objects/shape_type.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game::ingame::objects {

enum ObjectSoundEvent : std::int32_t {
    kSoundOnAppear = 0,
    kSoundOnDead = 1,
    kSoundOnShoot = 2,
    kSoundOnBounce = 3,
    kSoundOnComplete = 4,
};
constexpr int kObjectSoundEventCount = 5;

// The attribute of each event, in event order.
extern const char* const kObjectSoundEventNames[kObjectSoundEventCount];

struct ObjectSoundSet {
    // The list the set is filed in (0..9).
    std::int32_t type = 0;
    // Indexed by ObjectSoundEvent; the null Guid plays nothing.
    core::Guid sounds[kObjectSoundEventCount];
};

// One `snddata` element.
struct ObjectSoundTable {
    // The number of sets filed.
    std::int32_t count = 0;
    std::vector<ObjectSoundSet> lists[kShapeTypeCount];
};

ObjectSoundSet ReadObjectSoundSet(const core::XmlNodeRef& node);

// A `snddata` element: every `shape` child in order; a set whose type lies outside 0..9 is
// refused (traced, not counted).
std::unique_ptr<ObjectSoundTable> ReadObjectSoundTable(const core::XmlNodeRef& node);

// Copies entry `index` of list `type` out: true when type is below the table's count and 10 and
// the list has that entry; else false and `set` untouched.
bool GetObjectSoundSet(const ObjectSoundTable& table, int type, int index, ObjectSoundSet& set);

} // namespace game::ingame::objects
