#pragma once
// DekoObject: every level object that is neither wall, enemy nor player: decorations, floors
// (boost, one-way, bumper, stopper, slippery, sticky), pick-ups and specials, switches,
// teleporters, crates that can be pushed and their goals, level ends. What an object does comes
// from its ObjectData and that data's first logic data ("boost", "bumper", "stopper", "oneway",
// "floorchange", "switch", "special" ...), chosen by its shape type and variant index.
//
// States: 0 idle, 1 dead (finishes once its dead animation and effects have run out),
// 2 dying (comes back idle after its delay), 3 completed (inactive).
//
// DekoList holds every deko object (non-owning) in construction order; after a level is loaded
// it is sorted by depth (largest z first). UpdateAndDrawDekoObjects updates and draws them in
// the level's render pass.

#include "game/objects/base_object.h"
#include "game/objects/object_logic_shape.h"

#include <vector>

namespace game::ingame::objects {

enum DekoState : std::int32_t {
    kDekoIdle = 0,
    kDekoDead = 1,
    kDekoDying = 2,
    kDekoCompleted = 3,
};

class DekoObject : public BaseObject {
public:
    // Speed of a guided object (a crate driving onto its goal), and how near it snaps on.
    static constexpr float kGuidedSpeed = 50.0f;
    static constexpr float kArriveDistanceSquared = 25.0f;
    // Squared speed below which a pushed object stops.
    static constexpr float kRestSpeedSquared = 4.0f;

    // Joins DekoList, stands on the terrain, and builds its sprites, renderers and effects from
    // the renderer data.
    DekoObject(Level* level, float x, float z, std::int32_t variant, std::int32_t shapeType,
               const ObjectData* data);
    // Leaves DekoList.
    ~DekoObject() override;

    ObjectKind GetKind() const override;
    void Update(double dt) override;
    void OnBoost(Vec3* velocity) override;
    void OnMove(Vec3* vector) override;
    void MoveTo(BaseObject* target) override;
    void GetFloorChange(float* friction, float* control) override;
    void OnOneway(Vec3* vector) override;
    bool TriggerSwitch() override;
    std::int32_t GetSpecial(float* duration, float* feignDead) override;
    void Kill() override;
    void KillAfter(float delay) override;
    bool IsMoving() const override;
    void Complete() override;
    bool IsCompleted() const override;
    void Draw(renderengine::render::RenderDevice* device, double dt) override;

    bool SetState(std::int32_t newState);
    // completed := flag, with the animation, the renderers' visibility and (true) the player's
    // reward.
    void SetCompleted(bool flag);
    // A clone of the "normal" renderer's sprite, else of the main sprite; null without either.
    renderengine::render::Sprite* CloneIconSprite() const;
    // The first logic data of the object's data; null without one.
    const ObjectLogicData* GetLogicData() const;
    // Entry `variant` of the logic data's list for the shape type; null when missing.
    const ObjectLogicShape* GetLogicShape() const;

    std::int32_t state = kDekoIdle;
    bool completed = false;
    bool guided = false;
    // Not owned.
    BaseObject* target = nullptr;
    float deadTimer = 0.0f;

protected:
    // Points and health of the object for the level's player.
    void RewardPlayer();
    // The attachments of the record (shape type, variant) of this renderer data become effects.
    void AddRendererEffects(const ObjectRenderer& entry);

private:
    void BuildRenderer(const ObjectRenderer& entry);
    // Sets position and box, completes the target, completes itself.
    void Arrive();
};

// Every deko object that exists.
std::vector<DekoObject*>& DekoList();

// Each object of DekoList in order: Update(dt), then Draw unless it is outside the device's
// frustum.
void UpdateAndDrawDekoObjects(renderengine::render::RenderDevice* device, double dt);

} // namespace game::ingame::objects
