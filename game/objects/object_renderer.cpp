/*
 * Provides the base renderer, whose drawing hooks do nothing and are left to the classes made by
 * MakeRendererData. It also provides the reader that fills any renderer from a `renderer` element.
 * ReadRendererData sets the attributes first, then files the `shape`, `quad` and `line` children.
 * GetShape and GetQuadBounds read those records back for the objects.
 */
#include "game/objects/object_renderer.h"

#include "core/trace.h"

#include <cstdlib>

namespace game::ingame::objects {

namespace {

using core::XmlNodeRef;

// A sheet size or repeat count of the renderer itself: 1 when absent; 0 or below is refused.
std::int32_t ReadCount(const XmlNodeRef& element, const char* name) {
    // A missing attribute gives 1 through the default, and a value such as "0" or "-2" is traced
    // and also gives 1, so a count is always at least 1.
    const std::int32_t value = element.GetIntAttribute(name, 1);
    if (value <= 0) {
        core::debug::TraceError("objects.xml: renderer %s %d not above 0; refused\n", name, value);
        return 1;
    }
    return value;
}

} // namespace

ObjectRenderer::~ObjectRenderer() = default;

void ObjectRenderer::Draw(renderengine::render::RenderDevice*, double) {}

void ObjectRenderer::GetSize(std::int32_t&, std::int32_t&) const {}

void ObjectRenderer::CreateVisual(renderengine::render::RenderDevice*, std::int32_t, std::int32_t) {}

renderengine::render::Sprite* ObjectRenderer::CloneSprite() const {
    return nullptr;
}

void ObjectRenderer::Rebuild(double) {}

void ObjectRenderer::Rebuild(renderengine::render::RenderDevice*, std::int32_t, std::int32_t, Level*) {}

std::unique_ptr<ObjectRenderer> ObjectRenderer::Copy() const {
    // Copy-constructs a plain ObjectRenderer from this one's fields; the record vectors are copied
    // element by element.
    return std::make_unique<ObjectRenderer>(*this);
}

bool ObjectRenderer::GetShape(int shapeType, int index, RendererShape& shape) const {
    if (!IsShapeType(shapeType) || index < 0 || static_cast<std::size_t>(index) >= shapes[shapeType].size()) {
        return false;
    }
    // The record is copied out, so a caller that changes `shape` leaves the stored entry as it
    // was.
    shape = shapes[shapeType][static_cast<std::size_t>(index)];
    return true;
}

void ObjectRenderer::GetQuadBounds(int variant, Vec3& min, Vec3& max) const {
    // The first quad whose type matches wins; later quads of the same variant are never consulted.
    for (const RendererQuad& quad : quads) {
        if (quad.type == variant) {
            min = quad.min;
            max = quad.max;
            return;
        }
    }
}

void ReadRendererData(ObjectRenderer& renderer, const XmlNodeRef& element) {
    renderer.name = element.GetStringAttribute("name");
    renderer.type = element.GetStringAttribute("type");
    renderer.columns = ReadCount(element, "texSplittX");
    renderer.rows = ReadCount(element, "texSplittY");
    renderer.tilesPerTexture = ReadCount(element, "tilesPerTexture");
    // The sense is inverted: an absent attribute or nobillboard="0" gives 1, and nobillboard="1"
    // gives 0.
    renderer.billboard = element.GetIntAttribute("nobillboard", 0) == 0 ? 1 : 0;
    // Any nonzero value counts as on, so zEnable="2" stores 1; an absent attribute also gives 1.
    renderer.zEnable = element.GetIntAttribute("zEnable", 1) != 0 ? 1 : 0;
    renderer.enabled = element.GetIntAttribute("enable", 1) != 0 ? 1 : 0;
    // The centre is zeroed first, so each axis whose attribute is absent reads as 0.
    renderer.centre = Vec3{};
    if (const XmlNodeRef x = element.FindAttribute("centerX"); !x.IsNull()) {
        renderer.centre.x = static_cast<float>(std::atof(x.GetText()));
    }
    if (const XmlNodeRef y = element.FindAttribute("centerY"); !y.IsNull()) {
        renderer.centre.y = static_cast<float>(std::atof(y.GetText()));
    }
    // rotateX is not reset, so an absent attribute leaves the value the renderer already held.
    if (const XmlNodeRef rotate = element.FindAttribute("rotateX"); !rotate.IsNull()) {
        renderer.rotateX = static_cast<float>(std::atof(rotate.GetText()));
    }
    // An absent attribute gives 1 here, not the field's initial 0.
    renderer.screenX = element.GetIntAttribute("screenX", 1);
    renderer.screenY = element.GetIntAttribute("screenY", 1);
    for (XmlNodeRef child = element.GetFirstChild(); child; child = child.GetNext()) {
        if (child.IsElement("shape")) {
            RendererShape shape = ReadRendererShape(child);
            // Only shape types are range-checked, because they index the fixed array; quads and
            // lines are appended whatever their type.
            if (!IsShapeType(shape.type)) {
                core::debug::TraceError("objects.xml: renderer shape type %d outside 0..9; refused\n",
                                        shape.type);
                continue;
            }
            renderer.shapes[shape.type].push_back(std::move(shape));
        } else if (child.IsElement("quad")) {
            renderer.quads.push_back(ReadRendererQuad(child));
        } else if (child.IsElement("line")) {
            renderer.lines.push_back(ReadRendererLine(child));
        }
    }
}

} // namespace game::ingame::objects
