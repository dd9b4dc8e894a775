#pragma once
// CShotBase: a projectile. It flies in a straight line in the ground plane at a constant speed
// until the level's shot collision reports a hit, lets its impact effects (attachments named
// "hit") play out, and then reports itself done to the object that fired it. Shots are not level
// objects: their firer keeps them in its own list, steps them in its update, draws them in its
// draw and deletes them once their step reports the end.

#include "game/objects/base_object.h"

namespace game::ingame::objects {

class CShotBase : public BaseObject {
public:
    static constexpr float kDefaultSpeed = 500.0f;
    static constexpr float kFootprint = 32.0f;

    // No object data, shape type 0, variant 0; position.y := y; speed 500; footprint 32 x 32.
    CShotBase(Level* level, float x, float z, float y, BaseObject* firer);
    ~CShotBase() override;

    // While flying: the renderers and the flight effects; after the impact: the "hit" effects.
    void Draw(renderengine::render::RenderDevice* device, double dt) override;

    // One effect per particle attachment of the renderer data's first record of this shape type
    // (the firer's figure), with its name identifier, queued for drawing.
    static void BuildEffects(CShotBase* shot, const ObjectRenderer& rendererData, std::int32_t shapeType);
    // Moves the shot (or plays its impact) by dt; false once it is done and may be deleted.
    static bool Step(CShotBase* shot, double dt);

    // Unit direction of flight.
    Vec3 direction;
    // The object that fired the shot; not owned.
    BaseObject* firer = nullptr;
};

} // namespace game::ingame::objects
