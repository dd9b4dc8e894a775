/*
 * Reads each logic shape class's fields from its `shape` element. Every override first calls the
 * base Read, so `type` is set before the class's own attributes. Absent numbers take fixed
 * defaults, not the field's earlier value.
 */
#include "game/objects/object_logic_shape.h"

#include "core/crc32.h"

#include <cstdlib>
#include <cstring>

namespace game::ingame::objects {

namespace {

// atof of the attribute, 0.0 when absent.
float ReadFloat(const core::XmlNodeRef& node, const char* name) {
    const core::XmlNodeRef attribute = node.FindAttribute(name);
    // atof reads only a leading number: "1.5x" gives 1.5, and text without a number gives 0.0, the
    // same as an absent attribute.
    return attribute.IsNull() ? 0.0f : static_cast<float>(std::atof(attribute.GetText()));
}

} // namespace

ObjectLogicShape::~ObjectLogicShape() = default;

void ObjectLogicShape::Read(const core::XmlNodeRef& node) {
    type = node.GetIntAttribute("type", 0);
}

void BoostLogicShape::Read(const core::XmlNodeRef& node) {
    ObjectLogicShape::Read(node);
    speedAdd = ReadFloat(node, "speedAdd");
    speedSet = ReadFloat(node, "speedSet");
    speedAngle = ReadFloat(node, "speedAngle");
}

void SwitchLogicShape::Read(const core::XmlNodeRef& node) {
    ObjectLogicShape::Read(node);
    // Only the hash of the name is kept, so targets are matched by CRC value, not by text.
    swobj = core::Crc32String(node.GetStringAttribute("swobj"));
    const char* word = node.GetStringAttribute("what");
    // The comparison is exact and case-sensitive, so "Disable" or "Toggle" reads as kSwitchEnable.
    what = std::strcmp(word, "disable") == 0  ? kSwitchDisable
           : std::strcmp(word, "toggle") == 0 ? kSwitchToggle
                                              : kSwitchEnable;
}

void EndLogicShape::Read(const core::XmlNodeRef& node) {
    ObjectLogicShape::Read(node);
    const char* word = node.GetStringAttribute("state");
    // Only the exact words "win" and "loose" are recognised; "lose" reads as kEndNone.
    state = std::strcmp(word, "win") == 0 ? kEndWin : std::strcmp(word, "loose") == 0 ? kEndLoose : kEndNone;
}

void SpecialLogicShape::Read(const core::XmlNodeRef& node) {
    ObjectLogicShape::Read(node);
    specialfor = node.GetIntAttribute("specialfor", -1);
    duration = ReadFloat(node, "duration");
    feigndead = ReadFloat(node, "feigndead");
}

void PlayerLogicShape::Read(const core::XmlNodeRef& node) {
    ObjectLogicShape::Read(node);
    neutral = node.GetStringAttribute("neutral");
    for (core::XmlNodeRef child = node.GetFirstChild(); child; child = child.GetNext()) {
        if (child.IsElement("particle")) {
            // Only `particle` children count; each one adds one attachment, in file order.
            particles.push_back(ReadParticleAttachment(child));
        }
    }
}

void FloorLogicShape::Read(const core::XmlNodeRef& node) {
    ObjectLogicShape::Read(node);
    friction = ReadFloat(node, "friction");
    control = ReadFloat(node, "control");
}

} // namespace game::ingame::objects
