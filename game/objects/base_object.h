#pragma once
// BaseObject: the root of every object that lives in a level: decorations, floors, pick-ups,
// switches and memory stones (DekoObject, DekoMemory), enemies (Enemy), the player's craft
// (Player), shots (CShotBase) and walls (Wall). It holds what they share: position and motion in
// the ground plane, the object's ObjectData with its shape type and variant index, health and the
// life flags, an oriented collision box, and the renderers, sprites and particle effects that
// draw it. The level updates, draws, touches, damages and removes objects through the virtual
// operations below without knowing their class.
//
// Every answer that depends on the kind of behaviour (is it solid, how does it bounce, which
// sound does it make) comes from the object's ObjectShape and ObjectSoundSet, looked up by
// (shape type, variant index), then (0, 0). An object without data (a shot) answers 0, or 1.0
// for the bounce factor, and plays nothing.
//
// Life: active (drawn and touched) -> dying (KillAfter; the subclass counts the delay down)
// -> dead (Kill) and finished (deleted by the level's sweep once the level took it out of play).

#include "game/objects/object_collision_box.h"
#include "game/objects/object_data.h"
#include "game/objects/object_sound_set.h"
#include "render/frustum.h"
#include "render/render_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Level;

namespace renderengine::render {
class ParticleEffect;
class RenderDevice;
class Sprite;
} // namespace renderengine::render

namespace game::ingame::objects {

// A move of a frame (the craft's, a pushed object's) is tested in at most so many sub-steps, which
// cross the largest level.
constexpr std::int32_t kMostSubSteps = 4096;

enum ObjectKind : std::int32_t {
    kKindObject = 0, // BaseObject, CShotBase, Wall
    kKindDeko = 1,
    kKindPlayer = 2,
    kKindEnemy = 3,
    kKindDekoMemory = 4,
};

class BaseObject {
public:
    // Sprites of objects stand turned by this about the vertical axis and stretched in y.
    static constexpr float kSpriteTurn = 45.0f;
    static constexpr float kSpriteStretchY = 1.155f;
    // The height of the box the frustum test culls, whatever the object's own height.
    static constexpr float kCullHeight = 64.0f;

    // Fields as below; the device is the owner level's; with data: the footprint and the box
    // from sizeX and sizeY, health := maxHealth.
    BaseObject(Level* owner, float x, float z, std::int32_t shapeType, const ObjectData* data,
               std::int32_t variant);
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    // Slot 0: deletes sprites, the shadow sprite, renderers, the box and the effects (each leaves
    // its draw queue as it goes).
    virtual ~BaseObject();
    // Slot 1.
    virtual ObjectKind GetKind() const;
    // Slot 2: into every renderer, then the object.
    virtual void SetPosition(const Vec3& newPosition);
    // Slot 3: the effects follow the object and advance.
    virtual void Update(double dt);
    // Slots 4-7: the answer of IsSolid (through the table). The level grid marks the cells of
    // every non-enemy object for which IsBlockingGrid is true.
    virtual bool IsBlocking4() const;
    virtual bool IsBlocking5() const;
    virtual bool IsBlocking6() const;
    virtual bool IsBlockingGrid() const;
    // Slot 8: bounce, breakable, violence, bumper, stopper, memory and move are solid.
    virtual bool IsSolid() const;
    // Slots 9-15: what a touch asks of the touched object; the base does nothing.
    virtual void OnBoost(Vec3* velocity);
    virtual void OnMove(Vec3* velocity);
    virtual void MoveTo(BaseObject* target);
    virtual void GetFloorChange(float* friction, float* control);
    virtual void OnOneway(Vec3* vector);
    virtual bool TriggerSwitch();
    // -1: not a special; the outputs (duration, feign-dead time) stay untouched.
    virtual std::int32_t GetSpecial(float* duration, float* feignDead);
    // Slot 16.
    virtual float GetMaxSpeed() const;
    // Slot 17.
    virtual void SetSpeed(float value);
    // Slot 18: the shape's bounceFc; 1.0 without a shape.
    virtual float GetBounceFactor() const;
    // Slot 19: health -= amount; below 0 (strictly) Kill.
    virtual void TakeDamage(float amount);
    // Slot 20: the data's damage; 0.0 without data.
    virtual float GetDamage();
    // Slot 21: dead, finished, the onDead sound.
    virtual void Kill();
    // Slot 22: dying with a delay, the onDead sound.
    virtual void KillAfter(float delay);
    // Slots 23-26.
    virtual bool IsFinished() const;
    virtual bool IsMoving() const;
    virtual void Complete();
    virtual bool IsCompleted() const;
    // Slot 27: while active, the renderers, then the effects (queued or drawn at once).
    virtual void Draw(renderengine::render::RenderDevice* device, double dt);
    // Slot 28: nothing calls it.
    virtual void Hook28();

    // The ObjectShape fields; 0 without a shape.
    std::int32_t GetCollAction() const;
    std::int32_t GetCollActionShot() const;
    std::int32_t GetCollSubAction() const;
    std::int32_t GetPoints() const;
    std::int32_t GetShapeHealth() const;
    // The shape of (shape type, variant), else (0, 0); false without one.
    bool FindShape(ObjectShape& shape) const;
    bool FindSoundSet(ObjectSoundSet& set) const;
    // The event's sample from the sound set through the interface sound call; nothing without a
    // set or for the null Guid.
    void PlaySound(ObjectSoundEvent event) const;
    // The data's name; empty without data.
    std::string GetTypeName() const;
    // The data's name hash; 0 without data.
    std::uint32_t GetTypeNameHash() const;
    // Brought up to date with the position and rotation; null without data.
    ObjectCollisionBox* GetCollisionBox();
    // footprint := (-w/2, -d/2, w/2, d/2), radius := half the diagonal.
    void SetFootprint(float width, float depth);
    float FootprintWidth() const { return footprint[2] - footprint[0]; }
    float FootprintDepth() const { return footprint[3] - footprint[1]; }
    // The cells the footprint reaches, 2 units in from each edge: trunc((x -+ w/2 +- 2) / 32).
    std::int32_t GetTileMinX() const;
    std::int32_t GetTileMaxX() const;
    std::int32_t GetTileMinZ() const;
    std::int32_t GetTileMaxZ() const;
    // The footprint from height 0 to 64 against the planes; true: culled.
    bool IsOutsideFrustum(const renderengine::render::Plane planes[6]) const;
    // Rebuilds the sprites (and with renewEffects the effects) of the named animation from the
    // "normal" renderer data, and the shadow sprite; false when the object ends with neither
    // sprites nor effects. An empty name matches the (never set) current animation name.
    bool SetAnimation(const std::string& name, bool renewEffects);
    // The shadow sprite from the first "shadow" renderer data.
    void BuildShadowSprite(const std::string& name);
    // The alpha byte of the main and shadow sprite := trunc(t * 255); false.
    bool SetAlpha(float t);
    // Particle effects of attachments, queued for drawing, appended to the effects.
    void AddAttachmentEffects(const std::vector<ParticleAttachment>& attachments);
    void DeleteEffects();
    void DeleteSprites();
    bool IsDeadOrDying() const { return dead || dying; }

    Level* owner = nullptr;
    renderengine::render::RenderDevice* device = nullptr;
    const ObjectData* data = nullptr;
    std::unique_ptr<ObjectCollisionBox> box;
    Vec3 position;
    // Radians about X, Y and Z.
    Vec3 rotation;
    // The start of a mover's current step.
    Vec3 stepStart;
    Vec3 velocity;
    // Scalar speed (shots).
    float speed = 0.0f;
    float friction = 0.8f;
    std::int32_t variant = 0;
    // The player's figure.
    std::int32_t shapeType = 0;
    float radius = 0.0f;
    // min x, min z, max x, max z from the position.
    float footprint[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool active = true;
    bool dying = false;
    float health = 0.0f;
    // The health the heads-up display last showed.
    float shownHealth = -1.0f;
    bool dead = false;
    bool finished = false;
    float deathDelay = 0.0f;
    std::vector<std::unique_ptr<ObjectRenderer>> renderers;
    std::vector<renderengine::render::ParticleEffect*> effects;
    std::int32_t spriteStartFrame = 0;
    std::vector<renderengine::render::Sprite*> sprites;
    renderengine::render::Sprite* shadowSprite = nullptr;
    float animationClock = 0.0f;
    std::string animationName;
    // The first sprite of the current animation; not owned.
    renderengine::render::Sprite* mainSprite = nullptr;
    // The shadow sprite while shown; not owned.
    renderengine::render::Sprite* drawnShadow = nullptr;
    // Sprites go to the depth batch and shadows to the no-depth batch.
    bool batched = false;
};

// Depth order of the level's drawing lists: largest z first (-1 when a.z > b.z, 1 when
// a.z < b.z, else 0).
int CompareObjectDepth(const BaseObject* a, const BaseObject* b);

// The level's terrain height under a point; 0 without a current terrain.
float TerrainHeightAt(float x, float z);

} // namespace game::ingame::objects
