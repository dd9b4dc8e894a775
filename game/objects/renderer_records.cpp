/*
 * Turns the child elements of a renderer entry in objects.xml into plain records. Each reader
 * fills a default-constructed record one attribute at a time, so an absent attribute keeps the
 * struct default. Floats go through atof, and integers and booleans through the node's typed
 * getters with the defaults given here. Shapes collect their animations and particle attachments
 * from child elements in document order, while quads and lines are flat. Quad and line rotations
 * are turned into radians here, but a shape's rotation is kept in degrees.
 */
#include "game/objects/renderer_records.h"

#include "core/crc32.h"
#include "core/trace.h"
#include "core/xml_attr.h"

#include <algorithm>
#include <cstdlib>

namespace game::ingame::objects {

namespace {

using core::XmlNodeRef;

// Writes atof of the attribute into `value` when it is present.
void ReadFloat(const XmlNodeRef& node, const char* name, float& value) {
    if (const XmlNodeRef attribute = node.FindAttribute(name); !attribute.IsNull()) {
        value = static_cast<float>(std::atof(attribute.GetText()));
    }
}

void ReadVec3(const XmlNodeRef& node, const char* x, const char* y, const char* z, Vec3& value) {
    ReadFloat(node, x, value.x);
    ReadFloat(node, y, value.y);
    ReadFloat(node, z, value.z);
}

// Degrees in the file, radians in the record.
Vec3 ReadRadians(const XmlNodeRef& node) {
    Vec3 degrees;
    ReadVec3(node, "rotX", "rotY", "rotZ", degrees);
    // Example: rotY="90" gives y of about 1.5708, and an absent angle stays 0.
    return {degrees.x * kRendererDegreesToRadians, degrees.y * kRendererDegreesToRadians,
            degrees.z * kRendererDegreesToRadians};
}

// A sheet size of a variant or an animation: 0 means the renderer's applies; below 0 is refused.
std::int32_t ReadRecordSheetSize(const XmlNodeRef& node, const char* name) {
    // The default 0 covers an absent attribute. A negative value is traced and replaced by 0, so
    // the caller falls back to the renderer's sheet size; for example, texSplittX="-2" reads as 0.
    const std::int32_t value = node.GetIntAttribute(name, 0);
    if (value < 0) {
        core::debug::TraceError("objects.xml: %s %d below 0; refused\n", name, value);
        return 0;
    }
    return value;
}

} // namespace

ParticleAttachment ReadParticleAttachment(const XmlNodeRef& node) {
    ParticleAttachment attachment;
    if (const XmlNodeRef name = node.FindAttribute("name"); !name.IsNull()) {
        // The name is kept only as its CRC, so lookups compare numbers rather than strings.
        attachment.nameId = core::Crc32String(name.GetText());
    }
    attachment.asset = core::ReadGuidAttribute(node, "asset");
    ReadVec3(node, "x", "y", "z", attachment.offset);
    // The boolean is narrowed to 1 or 0 for the byte field.
    attachment.fixpos = node.GetBoolAttribute("fixpos", false) ? 1 : 0;
    ReadFloat(node, "scale", attachment.scale);
    return attachment;
}

RendererAnim ReadRendererAnim(const XmlNodeRef& node) {
    RendererAnim anim;
    anim.name = node.GetStringAttribute("name");
    anim.columns = ReadRecordSheetSize(node, "texSplittX");
    anim.rows = ReadRecordSheetSize(node, "texSplittY");
    ReadFloat(node, "centerX", anim.centreX);
    ReadFloat(node, "centerY", anim.centreY);
    // Children other than asset and particle are skipped, and the order is kept, so the textures
    // stay in document order.
    for (XmlNodeRef child = node.GetFirstChild(); child; child = child.GetNext()) {
        if (child.IsElement("asset")) {
            const core::Guid texture = core::ReadGuidAttribute(child, "asset");
            if (!texture.IsNull()) {
                anim.textures.push_back(texture);
            }
        } else if (child.IsElement("particle")) {
            anim.attachments.push_back(ReadParticleAttachment(child));
        }
    }
    return anim;
}

RendererShape ReadRendererShape(const XmlNodeRef& node) {
    RendererShape shape;
    shape.type = node.GetIntAttribute("type", 0);
    shape.texture = core::ReadGuidAttribute(node, "asset");
    // Unlike quads and lines, the shape rotation is stored as read, in degrees.
    ReadVec3(node, "rotX", "rotY", "rotZ", shape.rotation);
    ReadFloat(node, "centerX", shape.centre.x);
    ReadFloat(node, "centerY", shape.centre.y);
    ReadVec3(node, "scaleX", "scaleY", "scaleZ", shape.scale);
    ReadVec3(node, "shotX", "shotY", "shotZ", shape.shotOffset);
    ReadFloat(node, "shotSpeed", shape.shotSpeed);
    // Presence sets hasCentre, not value: centerX="0" on its own still gives 1.
    shape.hasCentre =
        !node.FindAttribute("centerX").IsNull() || !node.FindAttribute("centerY").IsNull() ? 1 : 0;
    shape.columns = ReadRecordSheetSize(node, "texSplittX");
    shape.rows = ReadRecordSheetSize(node, "texSplittY");
    // Anims and particles directly under the shape go into separate lists; a particle inside an
    // anim belongs to that anim only.
    for (XmlNodeRef child = node.GetFirstChild(); child; child = child.GetNext()) {
        if (child.IsElement("anim")) {
            shape.animations.push_back(ReadRendererAnim(child));
        } else if (child.IsElement("particle")) {
            shape.attachments.push_back(ReadParticleAttachment(child));
        }
    }
    return shape;
}

RendererQuad ReadRendererQuad(const XmlNodeRef& node) {
    RendererQuad quad;
    quad.type = node.GetIntAttribute("type", 0);
    ReadVec3(node, "minx", "miny", "minz", quad.min);
    ReadVec3(node, "maxx", "maxy", "maxz", quad.max);
    quad.rotation = ReadRadians(node);
    ReadFloat(node, "texmoveU", quad.texmoveU);
    ReadFloat(node, "texmoveV", quad.texmoveV);
    ReadVec3(node, "offsetX", "offsetY", "offsetZ", quad.offset);
    return quad;
}

RendererLine ReadRendererLine(const XmlNodeRef& node) {
    RendererLine line;
    line.type = node.GetIntAttribute("type", 0);
    ReadVec3(node, "startx", "starty", "startz", line.start);
    ReadVec3(node, "endx", "endy", "endz", line.end);
    // Example: segment="0" becomes 1 and segment="5000" becomes 1024, each with one trace line.
    line.segment = node.GetIntAttribute("segment", 1);
    if (line.segment < 1 || line.segment > RendererLine::kMostSegments) {
        // Every piece is a point made each frame: a count beyond reason would take the memory.
        const std::int32_t kept = std::clamp(line.segment, 1, RendererLine::kMostSegments);
        core::debug::TraceError("objects.xml: line segment %d outside 1..%d; %d taken\n", line.segment,
                                RendererLine::kMostSegments, kept);
        line.segment = kept;
    }
    line.rotation = ReadRadians(node);
    ReadVec3(node, "offsetX", "offsetY", "offsetZ", line.offset);
    ReadFloat(node, "amplitude", line.amplitude);
    // Shifted as read, without masking; there is no blue attribute.
    const auto a = static_cast<std::uint32_t>(node.GetIntAttribute("a", 255));
    const auto r = static_cast<std::uint32_t>(node.GetIntAttribute("r", 255));
    const auto g = static_cast<std::uint32_t>(node.GetIntAttribute("g", 255));
    // Example: a=128, r=255, g=16 gives colourNoAlpha 0x00FF1010 and colour 0x80FF1010.
    line.colourNoAlpha = r << 16 | g << 8 | g;
    line.colour = a << 24 | line.colourNoAlpha;
    line.alphacolor = node.GetIntAttribute("alphacolor", 0);
    line.width = node.GetIntAttribute("width", 1);
    line.alphawidth = node.GetIntAttribute("alphawidth", 0);
    return line;
}

} // namespace game::ingame::objects
