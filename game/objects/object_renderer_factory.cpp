// Which renderer class each class word of "objects.xml" makes. Renderer data is read into the
// same fields whatever the class; the classes differ in how their copies draw.

#include "game/objects/anim_sprite_renderer.h"
#include "game/objects/line_electric_renderer.h"
#include "game/objects/object_renderer.h"
#include "game/objects/quad_tex_trans_renderer.h"
#include "game/objects/terrain_quad_renderer.h"

#include <cstring>

namespace game::ingame::objects {

namespace {

constexpr const char* kRendererClasses[] = {"animatedSprite", "quad3d_textrans", "line3d_electric",
                                            "terrainQuad"};

} // namespace

bool IsRendererClass(const char* name) {
    if (name == nullptr) {
        return false;
    }
    for (const char* word : kRendererClasses) {
        if (std::strcmp(name, word) == 0) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<ObjectRenderer> MakeRendererData(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    if (std::strcmp(name, "animatedSprite") == 0) {
        return std::make_unique<AnimSpriteRenderer>();
    }
    if (std::strcmp(name, "quad3d_textrans") == 0) {
        return std::make_unique<QuadTexTransRenderer>();
    }
    if (std::strcmp(name, "line3d_electric") == 0) {
        return std::make_unique<LineElectricRenderer>();
    }
    if (std::strcmp(name, "terrainQuad") == 0) {
        return std::make_unique<TerrainQuadRenderer>();
    }
    return nullptr;
}

} // namespace game::ingame::objects
