/*
 * Builds sound tables from the `snddata` markup. ReadObjectSoundTable walks the `shape` children,
 * and ReadObjectSoundSet turns each one into a set with one Guid per event. The table files each
 * set in the list of its type. GetObjectSoundSet is the lookup: it copies one set out by type and
 * position after range checks.
 */
#include "game/objects/object_sound_set.h"

#include "core/trace.h"
#include "core/xml_attr.h"

namespace game::ingame::objects {

const char* const kObjectSoundEventNames[kObjectSoundEventCount] = {"onAppear", "onDead", "onShoot",
                                                                    "onBounce", "onComplete"};

ObjectSoundSet ReadObjectSoundSet(const core::XmlNodeRef& node) {
    ObjectSoundSet set;
    // A missing type attribute reads as 0, so such a shape is filed in list 0.
    set.type = node.GetIntAttribute("type", 0);
    for (int event = 0; event < kObjectSoundEventCount; ++event) {
        set.sounds[event] = core::ReadGuidAttribute(node, kObjectSoundEventNames[event]);
    }
    return set;
}

std::unique_ptr<ObjectSoundTable> ReadObjectSoundTable(const core::XmlNodeRef& node) {
    auto table = std::make_unique<ObjectSoundTable>();
    for (core::XmlNodeRef child = node.GetFirstChild(); child; child = child.GetNext()) {
        if (!child.IsElement("shape")) {
            continue;
        }
        const ObjectSoundSet set = ReadObjectSoundSet(child);
        if (!IsShapeType(set.type)) {
            core::debug::TraceError("objects.xml: snddata shape type %d outside 0..9; refused\n", set.type);
            continue;
        }
        // Sets keep document order within their list, so index 1 of list 3 is the second accepted
        // `shape` with type 3.
        table->lists[set.type].push_back(set);
        ++table->count;
    }
    return table;
}

bool GetObjectSoundSet(const ObjectSoundTable& table, int type, int index, ObjectSoundSet& set) {
    if (type < 0 || type >= table.count || !IsShapeType(type) || index < 0 ||
        static_cast<std::size_t>(index) >= table.lists[type].size()) {
        return false;
    }
    set = table.lists[type][static_cast<std::size_t>(index)];
    return true;
}

} // namespace game::ingame::objects
