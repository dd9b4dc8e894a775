/*
 * Parses the attributes of one objects.xml element into ObjectData and finds its renderer data by
 * role. Absent attributes fall back to the defaults given in Read.
 */
#include "game/objects/object_data.h"

#include "core/crc32.h"
#include "core/trace.h"
#include "core/xml_attr.h"

#include <cstdlib>

namespace game::ingame::objects {

namespace {

// atof of the attribute, 0.0 when absent.
float ReadFloat(const core::XmlNodeRef& node, const char* name) {
    const core::XmlNodeRef attribute = node.FindAttribute(name);
    return attribute.IsNull() ? 0.0f : static_cast<float>(std::atof(attribute.GetText()));
}

// The objects turn their sizes into footprints as unsigned values.
std::int32_t ReadSize(const core::XmlNodeRef& node, const char* name, std::int32_t editorID) {
    // An absent size reads as 0. A negative one is traced and also becomes 0, so no footprint is
    // ever below zero.
    const std::int32_t size = node.GetIntAttribute(name, 0);
    if (size < 0) {
        core::debug::TraceError("objects.xml: object %d %s %d below 0; refused\n", editorID, name, size);
        return 0;
    }
    return size;
}

} // namespace

ObjectData::~ObjectData() = default;

void ObjectData::Read(const core::XmlNodeRef& node) {
    editorID = node.GetIntAttribute("editorID", -1);
    name = node.GetStringAttribute("name");
    // The hash is taken after name is read, so it matches the stored name.
    nameHash = core::Crc32String(name.c_str());
    sizeX = ReadSize(node, "sizeX", editorID);
    sizeY = ReadSize(node, "sizeY", editorID);
    speedFactorX = ReadFloat(node, "speedFactorX");
    speedFactorY = ReadFloat(node, "speedFactorY");
    maxHealth = ReadFloat(node, "maxHealth");
    damage = ReadFloat(node, "damage");
    // When absent, static reads true, initLifes 3 and lifePoints 1000, the same values as the
    // field defaults.
    isStatic = node.GetBoolAttribute("static", true);
    initLifes = node.GetIntAttribute("initLifes", 3);
    lifePoints = node.GetIntAttribute("lifePoints", 1000);
    exlifeSnd = core::ReadGuidAttribute(node, "exlifeSnd");
    charSwitchPart = core::ReadGuidAttribute(node, "charSwitchPart");
}

const ObjectRenderer* ObjectData::FindRendererData(const char* role) const {
    for (const auto& renderer : rendererData) {
        // A null role matches nothing, and when several entries share a role the first in read
        // order wins.
        if (role != nullptr && renderer->type == role) {
            return renderer.get();
        }
    }
    return nullptr;
}

} // namespace game::ingame::objects
