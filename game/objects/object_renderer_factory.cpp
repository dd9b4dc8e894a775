// Which renderer class each class word of "objects.xml" makes. Renderer data is read into the
// same fields whatever the class; the classes differ in how their copies draw.

#include "game/objects/object_renderer.h"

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
    // The drawing classes build on ObjectRenderer; until they exist every class word makes the
    // data record alone.
    return IsRendererClass(name) ? std::make_unique<ObjectRenderer>() : nullptr;
}

} // namespace game::ingame::objects
