#pragma once
// Player: the craft the user steers, one per level, built by the level at the start point of its
// file with the level's start figure and the `player` element of "objects.xml". The game session
// steers it (Accelerate), fires it (Fire) and switches its figure (SetFigure); the level runs its
// Update once per frame after everything else, and its touch handling calls back into it
// (damage, lives, score, coins, health, specials, teleporters, the level end, floor friction
// and control). The heads-up display reads coins, score and lives and shows its two icons.
//
// States (PlayerState): 0 start protection, 1 drive, 2 hit, 3 dead on the last life (final),
// 4 dead with lives left (revives after the delay), 5 action (firing), 6 teleport fade-out,
// 7 teleport fade-in, 8 move to a target (teleporter, level end).
//
// A frame (Update): the special icon animates, the effects follow (not during a teleport), the
// shots fly; dead craft play the death animation and revive; otherwise the special runs down, the
// craft moves (steered: damped, pulled down slopes, capped at maxSpeed and cut into sub-steps of
// at most 8 units that the level tests for touches; driven to a target: straight on), stays on the
// ground, faces its velocity (one of 16 frames), and runs its state's timers.

#include "game/objects/base_object.h"
#include "game/objects/object_logic_shape.h"

#include <vector>

namespace game::ingame::objects {

class CShotBase;

enum PlayerState : std::int32_t {
    kPlayerStart = 0,
    kPlayerDrive = 1,
    kPlayerHit = 2,
    kPlayerDeadFinal = 3,
    kPlayerDeadLifeLost = 4,
    kPlayerAction = 5,
    kPlayerTeleportOut = 6,
    kPlayerTeleportIn = 7,
    kPlayerMoveToTarget = 8,
};

class Player : public BaseObject {
public:
    static constexpr float kMaxSpeed = 1000.0f;
    static constexpr float kFriction = 0.6f;
    static constexpr float kSteering = 1000.0f;
    // The frame of the figure icon in its sheet.
    static constexpr int kHudIconFrame = 3;

    Player(Level* level, float x, float z, std::int32_t startFigure, const PlayerData* playerData);
    // Deletes the figure icon, the shots and the special icon, then the object.
    ~Player() override;

    ObjectKind GetKind() const override;
    void Update(double dt) override;
    void MoveTo(BaseObject* target) override;
    float GetMaxSpeed() const override;
    void TakeDamage(float amount) override;
    void KillAfter(float delay) override;
    // Slot 29: the outline (the shadow sprite, over everything) at the previous position, the
    // sprite at the position, the shots, and the effects (unless a teleport runs).
    virtual void DrawWithShots(double dt);
    // Slot 30: the figure icon and the special icon, each at its own screen placement.
    virtual void DrawHudIcons();

    // velocity += direction * control * 1000 while controllable.
    void Accelerate(const Vec3& direction);
    void Fire();
    void CreateShot();
    // Figure 0-5; nothing for the current figure. Ends a special, rebuilds the animation "move"
    // and the figure icon; with showEffect, the data's figure-switch effect.
    void SetFigure(std::int32_t figure, bool showEffect);
    // Sets the state and applies its entry effect.
    void SetState(std::int32_t newState);
    // health += amount, at most maxHealth.
    void AddHealth(std::int32_t amount);
    // One more life.
    void AddLife();
    // Every multiple of lifePoints that the score passes gives one life (one at most per call);
    // lifePoints of 0 or below gives none.
    void AddScore(std::int32_t points);
    bool StartSpecial(float duration);
    // Takes the sprite over (null clears the icon).
    void SetSpecialIcon(renderengine::render::Sprite* sprite);
    // A special runs and the current figure's logic names this floor kind neutral.
    bool IsNeutralTo(const std::string& floorKind) const;
    void StartTeleport(BaseObject* entry, BaseObject* exit);
    const PlayerData* GetPlayerData() const { return static_cast<const PlayerData*>(data); }
    bool IsTeleporting() const { return teleportPhase != 0; }

    std::int32_t state = kPlayerDrive;
    float stateTimer = 0.0f;
    float maxSpeed = kMaxSpeed;
    Vec3 slopeForce;
    float control = 1.0f;
    float specialTime = 0.0f;
    bool specialActive = false;
    std::int32_t coins = 0;
    std::int32_t shownCoins = 0;
    std::int32_t lives = 0;
    std::int32_t score = 0;
    std::int32_t shownScore = 0;
    Vec3 moveTarget;
    Vec3 teleportExit;
    BaseObject* teleportSource = nullptr;
    BaseObject* teleportTarget = nullptr;
    bool controllable = true;
    std::int32_t teleportPhase = 0;
    float lastTargetDist2 = 0.0f;
    bool levelEndPending = false;
    bool actionLocked = false;
    // The facing frame (0-15) of the 16-direction sheet.
    std::int32_t facingFrame = 0;
    // Index of the current sprite in the animation's sprite list.
    std::size_t animationIndex = 0;
    renderengine::render::Sprite* currentSprite = nullptr;
    // Owned, screen space.
    renderengine::render::Sprite* hudSprite = nullptr;
    renderengine::render::Sprite* specialIcon = nullptr;
    std::vector<CShotBase*> shots;

private:
    // Animation of a state: effects renewed unless a special runs (forced for the dead states).
    void SetStateAnimation(const char* name, bool forceEffects);
    // The current sprite and the outline take the facing frame. The outline is the sprite of
    // the "shadow" renderer, drawn over everything just before the craft (DrawWithShots), so
    // it shows the craft wherever something stands in front of it.
    void ShowFacing();
    void BuildHudSprite();
    // The first logic shape of the current figure; null without one.
    const PlayerLogicShape* FigureLogic() const;
    // Update's parts, in the order it runs them.
    void StepShots(double dt);
    void UpdateDeath(float step);
    void EndSpecial();
    // Damping, the slope pull, the speed cap and the sub-stepped move with its touches.
    void MoveControlled(float step);
    void UpdateFacing();
    void UpdateStateTimers(float step);
    // State 8: arrival at the entry or exit teleporter, or at the level end.
    void UpdateMoveToTarget();
};

} // namespace game::ingame::objects
