/*
 * Builds logic data from `logic` elements. Read walks the `shape` children and asks the virtual
 * CreateShape for a record, which reads itself and is then filed by its type. Each subclass
 * override only picks which shape class ReadShape makes, so a "switch" logic yields
 * SwitchLogicShape records. GetLogicShape looks the records up, and MakeObjectLogicData picks the
 * data class from the logic name.
 */
#include "game/objects/object_logic_data.h"

#include "core/trace.h"

#include <cstring>

namespace game::ingame::objects {

ObjectLogicData::~ObjectLogicData() = default;

std::unique_ptr<ObjectLogicShape> ObjectLogicData::CreateShape(const core::XmlNodeRef& node) const {
    return ReadShape<ObjectLogicShape>(node);
}

void ObjectLogicData::Read(const core::XmlNodeRef& node) {
    name = node.GetStringAttribute("name");
    for (core::XmlNodeRef child = node.GetFirstChild(); child; child = child.GetNext()) {
        if (!child.IsElement("shape")) {
            continue;
        }
        // A shape's type is known only after it has been read, so it is made first and checked
        // afterwards; a refused shape is freed when `shape` goes out of scope.
        std::unique_ptr<ObjectLogicShape> shape = CreateShape(child);
        if (!IsShapeType(shape->type)) {
            core::debug::TraceError("objects.xml: logic \"%s\" shape type %d outside 0..9; refused\n",
                                    name.c_str(), shape->type);
            continue;
        }
        // Each list keeps the file order of its own type only, so children of types 3, 0, 3 give
        // list 3 the entries 0 and 1.
        lists[shape->type].push_back(std::move(shape));
    }
}

std::unique_ptr<ObjectLogicShape> PlayerLogicData::CreateShape(const core::XmlNodeRef& node) const {
    return ReadShape<PlayerLogicShape>(node);
}

std::unique_ptr<ObjectLogicShape> BoostLogicData::CreateShape(const core::XmlNodeRef& node) const {
    return ReadShape<BoostLogicShape>(node);
}

std::unique_ptr<ObjectLogicShape> SwitchLogicData::CreateShape(const core::XmlNodeRef& node) const {
    return ReadShape<SwitchLogicShape>(node);
}

std::unique_ptr<ObjectLogicShape> EndLogicData::CreateShape(const core::XmlNodeRef& node) const {
    return ReadShape<EndLogicShape>(node);
}

std::unique_ptr<ObjectLogicShape> SpecialLogicData::CreateShape(const core::XmlNodeRef& node) const {
    return ReadShape<SpecialLogicShape>(node);
}

std::unique_ptr<ObjectLogicShape> FloorLogicData::CreateShape(const core::XmlNodeRef& node) const {
    return ReadShape<FloorLogicShape>(node);
}

ObjectLogicShape* GetLogicShape(int type, int index, const ObjectLogicData& data) {
    // The type is checked before `lists[type]` is touched, so a type of 10 or -1 gives null
    // instead of indexing past the array.
    if (!IsShapeType(type) || index < 0 || static_cast<std::size_t>(index) >= data.lists[type].size()) {
        return nullptr;
    }
    return data.lists[type][static_cast<std::size_t>(index)].get();
}

std::unique_ptr<ObjectLogicData> MakeObjectLogicData(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    const auto is = [name](const char* word) { return std::strcmp(name, word) == 0; };
    // These four names make the same class; what tells them apart afterwards is the kept `name`
    // string.
    if (is("boost") || is("oneway") || is("bumper") || is("stopper")) {
        return std::make_unique<BoostLogicData>();
    }
    if (is("switch")) {
        return std::make_unique<SwitchLogicData>();
    }
    if (is("levelend")) {
        return std::make_unique<EndLogicData>();
    }
    if (is("special")) {
        return std::make_unique<SpecialLogicData>();
    }
    if (is("floorchange")) {
        return std::make_unique<FloorLogicData>();
    }
    return nullptr;
}

} // namespace game::ingame::objects
