#pragma once
// Enemy: walks from grid cell to grid cell along the level grid's path field towards the player,
// hurts the player when both stand in the same cell, dies by the player's shots and comes back
// after a while at its spawn point. Enemies are made by the spawn points of the level file
// (EnemyRespawnList), never from its object list.
//
// States: 0 appear (fades in), 1 choose the next cell, 2 glide to it, 3 dead (death animation
// until the dead time), 4 fade out (then finished; the level's sweep deletes it and the
// destructor arms its spawn point's countdown).
//
// EnemyList holds every live enemy (non-owning); constructors join it, destructors leave it.
//
// The walk: in state 1 the enemy takes the path field's direction from the cell it stands in and,
// when the 3 x 3 cells round the next cell are free of other enemies, holds them and glides there
// (state 2) at its max speed (one cell per 100 / speed seconds), turned to the direction. While it
// glides, a player in the cell it holds takes its damage, at most once per 2 s.

#include "game/objects/base_object.h"

#include <vector>

namespace game::ingame::objects {

class CShotBase;
struct EnemyRespawnList;

enum EnemyState : std::int32_t {
    kEnemyAppear = 0,
    kEnemyChooseCell = 1,
    kEnemyGlide = 2,
    kEnemyDead = 3,
    kEnemyFadeOut = 4,
};

class Enemy : public BaseObject {
public:
    // Without a shape for (shape type, variant) or (0, 0), or without shape tables.
    static constexpr float kDefaultMaxSpeed = 80.0f;
    static constexpr float kDefaultDamage = 1.0f;
    static constexpr float kDefaultRespawnTime = 0.0f;
    static constexpr float kDefaultDeadTime = 20.0f;
    static constexpr float kHitCooldown = 2.0f;

    Enemy(Level* level, float x, float z, std::int32_t shapeType, const ObjectData* enemyData,
          std::int32_t variant, std::int32_t recordIndex, EnemyRespawnList* respawnList);
    // Leaves EnemyList, arms its spawn point, deletes its shots.
    ~Enemy() override;

    ObjectKind GetKind() const override;
    void Update(double dt) override;
    float GetMaxSpeed() const override;
    // Health 0 or below kills.
    void TakeDamage(float amount) override;
    // 0.0 while dead or dying, and while the hit cooldown runs; else the damage, starting the
    // 2 s cooldown.
    float GetDamage() override;
    // Dead, state 3, its cells in the level grid cleared.
    void Kill() override;
    // Slot 29: shadow, sprite, shots, then the object's own draw.
    virtual void DrawWithShots(double dt);

    void SetState(std::int32_t newState);
    // The next cell of the path field, or -1 when the enemy cannot move.
    std::int32_t MoveToNextCell();

    std::int32_t state = kEnemyAppear;
    float stateTimer = 0.0f;
    float maxSpeed = kDefaultMaxSpeed;
    float deadClock = 0.0f;
    std::int32_t direction = -1;
    float damage = kDefaultDamage;
    float hitCooldown = -1.0f;
    std::int32_t cellX = 0;
    std::int32_t cellZ = 0;
    float glideClock = 0.0f;
    float glideStartX = 0.0f;
    float glideStartZ = 0.0f;
    std::int32_t glideTargetX = 0;
    std::int32_t glideTargetZ = 0;
    float glideDeltaX = 0.0f;
    float glideDeltaZ = 0.0f;
    float glideProgress = 0.0f;
    std::vector<CShotBase*> shots;
    float respawnTime = kDefaultRespawnTime;
    float deadTime = kDefaultDeadTime;
    std::int32_t recordIndex = 0;
    EnemyRespawnList* respawnList = nullptr;

private:
    // State 3: the dead time and the death animation.
    void UpdateDead(float step);
    // State 2: towards the target cell's centre; at it, on to the next cell.
    void Glide(float step);
};

// Every live enemy, in construction order.
std::vector<Enemy*>& EnemyList();

// Every enemy inside the device's frustum draws through slot 29.
void DrawAllEnemies(renderengine::render::RenderDevice* device, double dt);

} // namespace game::ingame::objects
