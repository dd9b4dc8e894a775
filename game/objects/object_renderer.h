#pragma once
// ObjectRenderer: what a `renderer` element of "objects.xml" describes. The object database keeps
// one per element in the type's ObjectData, made by the class its `name` attribute names
// (MakeRendererData) and filled by ReadRendererData; that renderer data is never drawn itself. It
// is the prototype the objects copy their renderers from, and the store of the sprite sheets,
// animations, particle attachments, quads and lines that the objects read. A copied renderer owns
// the engine-side visual it builds and is drawn every frame by its object.
//
// Classes (attribute `name`): "animatedSprite" (AnimSpriteRenderer), "quad3d_textrans"
// (QuadTexTransRenderer), "line3d_electric" (LineElectricRenderer), "terrainQuad"
// (TerrainQuadRenderer). Roles (attribute `type`) the objects compare: "normal", "shadow",
// "normalflat", "shot", "hud", "layer", "inactive", "complete".

#include "game/objects/renderer_records.h"
#include "game/objects/shape_type.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Level;

namespace renderengine::render {
class RenderDevice;
class Sprite;
} // namespace renderengine::render

namespace game::ingame::objects {

class ObjectRenderer {
public:
    ObjectRenderer() = default;
    ObjectRenderer(const ObjectRenderer&) = default;
    ObjectRenderer& operator=(const ObjectRenderer&) = default;

    // Slot 0.
    virtual ~ObjectRenderer();
    // Slot 1: draws the visual at the renderer position. The base draws nothing.
    virtual void Draw(renderengine::render::RenderDevice* device, double dt);
    // Slot 2: the extent along x and z; the base leaves both untouched.
    virtual void GetSize(std::int32_t& sizeX, std::int32_t& sizeZ) const;
    // Slot 3: builds the visual for a variant and shape type. The base builds nothing.
    virtual void CreateVisual(renderengine::render::RenderDevice* device, std::int32_t variant,
                              std::int32_t shapeType);
    // Slot 4: a new copy of the renderer's sprite, or null (the base).
    virtual renderengine::render::Sprite* CloneSprite() const;
    // Slot 5: the electric line's re-jitter and the ground quad's build. The base does nothing.
    // A class that overrides one of the two also says `using ObjectRenderer::Rebuild;`.
    virtual void Rebuild(double dt);
    virtual void Rebuild(renderengine::render::RenderDevice* device, std::int32_t tilesX, std::int32_t tilesZ,
                         Level* level);
    // A new renderer of the same class holding a copy of this one's data (attributes and records),
    // without its visual: what an object places and builds from renderer data.
    virtual std::unique_ptr<ObjectRenderer> Copy() const;

    std::string GetName() const { return name; }
    std::string GetType() const { return type; }

    // Copies entry `index` of shape list `shapeType` out: false when the type lies outside 0..9
    // or the list has no such entry (`shape` untouched).
    bool GetShape(int shapeType, int index, RendererShape& shape) const;
    // The min and max corners of the first quad record of this variant; untouched when none.
    void GetQuadBounds(int variant, Vec3& min, Vec3& max) const;

    // The class word.
    std::string name;
    // The role in the object.
    std::string type;
    // Sprite-sheet columns and rows; the file's default is 1, and 0 or below is refused.
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    // Ground quad: tiles per texture repeat.
    std::int32_t tilesPerTexture = 0;
    // Read and kept; nothing uses it.
    std::uint8_t billboard = 0;
    // Depth writes of the sprites made from this data.
    std::uint8_t zEnable = 1;
    // Shown: the animated sprite animates and draws only while it is set.
    std::uint8_t enabled = 1;
    // Degrees about X of an animated sprite whose shape record has no rotation.
    float rotateX = 0.0f;
    // Sprite centre in pixels (z stays 0).
    Vec3 centre;
    // Written by the object that owns the renderer.
    Vec3 position;
    // Screen position of a screen-space icon.
    std::int32_t screenX = 0;
    std::int32_t screenY = 0;
    // Variant records by shape type.
    std::vector<RendererShape> shapes[kShapeTypeCount];
    std::vector<RendererQuad> quads;
    std::vector<RendererLine> lines;
};

// Fills a renderer that the caller made of the right class from a `renderer` element: the
// attributes, then every `shape` (filed by type; outside 0..9 refused), `quad` and `line` child,
// whatever the class. A sheet size or tiles per texture of 0 or below is refused (traced) and
// reads as 1.
void ReadRendererData(ObjectRenderer& renderer, const core::XmlNodeRef& element);

// Whether the class word names a renderer class.
bool IsRendererClass(const char* name);
// A new renderer of the class the word names, not yet read; null for any other word.
std::unique_ptr<ObjectRenderer> MakeRendererData(const char* name);

} // namespace game::ingame::objects
