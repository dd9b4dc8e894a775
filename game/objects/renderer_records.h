#pragma once
// The records that a `renderer` element of "objects.xml" holds besides its own attributes: the
// sprite-sheet variants (`shape`, with their animations and particle attachments), textured quads
// (`quad`) and electric lines (`line`). Every reader starts from the defaults below; an absent
// attribute keeps its default, a value that is not a number reads as 0.
//
//   <renderer name="animatedSprite" type="normal" texSplittX="4" texSplittY="4">
//     <shape type="0" asset="tex/..#" rotX="0" rotY="0" rotZ="0" centerX="16" centerY="16"
//            scaleX="1" scaleY="1" scaleZ="1" shotX="0" shotY="8" shotZ="16" shotSpeed="500"
//            texSplittX="4" texSplittY="4">
//       <anim name="idle" texSplittX="4" texSplittY="1" centerX="16" centerY="16">
//         <asset asset="tex/..#"/>
//         <particle name="hit" asset="fx/..#" x="0" y="0" z="0" fixpos="1" scale="32"/>
//       </anim>
//       <particle .../>
//     </shape>
//     <quad type="0" minx=".." miny=".." minz=".." maxx=".." maxy=".." maxz=".." rotX=".."
//           rotY=".." rotZ=".." texmoveU=".." texmoveV=".." offsetX=".." offsetY=".." offsetZ=".."/>
//     <line type="0" startx=".." starty=".." startz=".." endx=".." endy=".." endz=".." segment="4"
//           rotX=".." rotY=".." rotZ=".." offsetX=".." offsetY=".." offsetZ=".." amplitude="10"
//           a="255" r="255" g="255" alphacolor="128" width="1" alphawidth="4"/>
//   </renderer>

#include "core/guid.h"
#include "core/xml_node.h"
#include "render/render_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game::ingame::objects {

using renderengine::render::Vec3;

// Degrees in the file, radians in the quad and line records (pi / 180 in single precision).
constexpr float kRendererDegreesToRadians = 0.01745329238474369f;

// A particle effect that an object attaches: a 'PART' asset placed at an offset from the object.
struct ParticleAttachment {
    static constexpr float kDefaultScale = 32.0f;

    // Crc32String of `name` when present ("hit" marks a shot's impact), else 0.
    std::uint32_t nameId = 0;
    core::Guid asset;
    Vec3 offset;
    // 1: the particles move with the object; 0: they stay where they were emitted.
    std::uint8_t fixpos = 0;
    float scale = kDefaultScale;
};

// A named animation of a variant: its textures in order and what it changes of the sheet.
struct RendererAnim {
    std::string name;
    // One per `asset` child (its own `asset` attribute); null Guids are left out.
    std::vector<core::Guid> textures;
    // 0 in columns, rows or a centre coordinate counts as absent: the users keep their value.
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    float centreX = 0.0f;
    float centreY = 0.0f;
    std::vector<ParticleAttachment> attachments;
};

// The variant record of one shape type and variant index.
struct RendererShape {
    // The shape type (0..9): the list the record is filed in.
    std::int32_t type = 0;
    core::Guid texture;
    // Degrees.
    Vec3 rotation;
    // Pixels; z stays 0.
    Vec3 centre;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    // Where a shot leaves the craft, from its position.
    Vec3 shotOffset;
    float shotSpeed = 0.0f;
    // 1 when `centerX` or `centerY` is present.
    std::uint8_t hasCentre = 0;
    // 0: the renderer's columns and rows apply.
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::vector<RendererAnim> animations;
    std::vector<ParticleAttachment> attachments;
};

// A textured world quad; every absent float reads as 0.
struct RendererQuad {
    // The variant index the quad belongs to.
    std::int32_t type = 0;
    Vec3 min;
    Vec3 max;
    // Radians.
    Vec3 rotation;
    // Texture scroll per second.
    float texmoveU = 0.0f;
    float texmoveV = 0.0f;
    // From the renderer position.
    Vec3 offset;
};

// A jittering line drawn twice, a wide glow and the line itself.
struct RendererLine {
    // The variant index the line belongs to.
    std::int32_t type = 0;
    Vec3 start;
    Vec3 end;
    // Pieces the line is cut into: 1..kMostSegments (a number outside is brought in, traced).
    static constexpr std::int32_t kMostSegments = 1024;
    std::int32_t segment = 1;
    // Radians.
    Vec3 rotation;
    Vec3 offset;
    // Height of the jitter.
    float amplitude = 0.0f;
    // 0xAARRGGBB from the attributes a, r and g (g gives green and blue).
    std::uint32_t colour = 0xFFFFFFFFu;
    // 0x00RRGGBB.
    std::uint32_t colourNoAlpha = 0x00FFFFFFu;
    // Alpha of the glow pass.
    std::int32_t alphacolor = 0;
    // Width of the line pass.
    std::int32_t width = 1;
    // Width of the glow pass.
    std::int32_t alphawidth = 0;
    // Index of the line's engine line in its renderer, -1 for none.
    std::int32_t engineLine = -1;
};

ParticleAttachment ReadParticleAttachment(const core::XmlNodeRef& node);
// A sheet size below 0 is refused (traced) and reads as 0.
RendererAnim ReadRendererAnim(const core::XmlNodeRef& node);
// A sheet size below 0 is refused (traced) and reads as 0.
RendererShape ReadRendererShape(const core::XmlNodeRef& node);
RendererQuad ReadRendererQuad(const core::XmlNodeRef& node);
RendererLine ReadRendererLine(const core::XmlNodeRef& node);

} // namespace game::ingame::objects
