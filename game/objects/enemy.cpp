/*
 * Runs enemies. Each registers in EnemyList, takes speed, damage, health and timers from its
 * shape, and walks the level grid cell by cell along each cell's stored direction, marking the
 * area it enters and releasing the one it leaves. Update steps its shots and then its state:
 * appear fades in until an effect finishes, choose-cell and glide walk the path and hurt a player
 * in its cell, dead plays the death frames, and fade-out fades and finishes. An enemy from a
 * respawn list re-arms its record when destroyed, and TickEnemyRespawns spawns a new one once the
 * countdown ends and the grid allows it.
 */
#include "game/objects/enemy.h"

#include "game/level.h"
#include "game/level_grid.h"
#include "game/objects/enemy_respawn.h"
#include "game/objects/player.h"
#include "game/objects/shot_base.h"
#include "game/saturating.h"
#include "render/particle_effect.h"
#include "render/render_device.h"
#include "render/sprite.h"

#include <algorithm>
#include <cmath>

namespace game::ingame::objects {

namespace {

// Grid steps of the path field's directions 0-7: +z, +x+z, +x, +x-z, -z, -x-z, -x, -x+z.
constexpr std::int32_t kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr std::int32_t kStepZ[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::int32_t kCell = 32;
// Glide progress per second is the speed times this: one cell at 100 units per second.
constexpr float kGlideRate = 0.01f;
// The death animation: a clock of 500 per second over 16 frames of 60 ms.
constexpr float kDeathClockRate = 1000.0f * 0.5f;
// A cycle of 480 takes 0.96 s, and 480 times 0.033333 rounds to frame 16; at a clock of 250 the
// frame is 8.
constexpr float kDeathClockCycle = 480.0f;
constexpr float kDeathClockToFrame = 0.033333f;

// For positive coordinates, cell 3 spans 96 up to 128.
std::int32_t CellOf(float coordinate) {
    return core::TruncateToInt(coordinate / 32.0f);
}

} // namespace

std::vector<Enemy*>& EnemyList() {
    static std::vector<Enemy*> list;
    return list;
}

Enemy::Enemy(Level* level, float x, float z, std::int32_t shape, const ObjectData* enemyData,
             std::int32_t variantIndex, std::int32_t record, EnemyRespawnList* list)
    : BaseObject(level, x, z, shape, enemyData, variantIndex), recordIndex(record), respawnList(list) {
    batched = false;
    if (enemyData != nullptr && !enemyData->shapeTables.empty()) {
        ObjectShape found;
        // With no shape match, health is 0 while the other stats keep their defaults.
        if (FindShape(found)) {
            maxSpeed = found.moveSpeed;
            damage = static_cast<float>(found.damage);
            health = static_cast<float>(found.maxHealth);
            respawnTime = found.respawnTime;
            deadTime = found.deadTime;
        } else {
            // The presets of a shape that was not found.
            health = 0.0f;
        }
    }
    EnemyList().push_back(this);
    position.y = TerrainHeightAt(x, z);
    // Every enemy starts by appearing: sound, a half-second fade timer and the appear animation.
    SetState(kEnemyAppear);
}

Enemy::~Enemy() {
    auto& list = EnemyList();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end()) {
        list.erase(found);
    }
    // Destroying an enemy re-arms its respawn record, so the next spawn waits respawnTime from
    // now.
    if (respawnList != nullptr) {
        ArmEnemyRespawn(*respawnList, *this);
    }
    // The enemy owns its shots and deletes them here.
    for (CShotBase* shot : shots) {
        delete shot;
    }
    shots.clear();
}

ObjectKind Enemy::GetKind() const {
    return kKindEnemy;
}

void Enemy::Update(double dt) {
    const auto step = static_cast<float>(dt);
    BaseObject::Update(dt);
    // A finished shot is deleted and replaced by the last one, so order is not kept and the moved
    // shot is stepped on the same pass.
    for (std::size_t i = 0; i < shots.size();) {
        if (CShotBase::Step(shots[i], dt)) {
            ++i;
            continue;
        }
        delete shots[i];
        shots[i] = shots.back();
        shots.pop_back();
    }
    switch (state) {
    case kEnemyDead:
        UpdateDead(step);
        return;
    case kEnemyFadeOut:
        stateTimer -= step;
        if (stateTimer > 0.0f) {
            // Alpha falls from 1 at 0.5 s left down to 0.
            SetAlpha(2.0f * stateTimer);
        } else {
            SetAlpha(0.0f);
            finished = true;
        }
        return;
    case kEnemyAppear:
        stateTimer -= step;
        // Alpha rises as the timer runs down: 0 at 0.5, 0.5 at 0.25, and 1 from 0 on.
        SetAlpha(stateTimer > 0.0f ? 1.0f - 2.0f * stateTimer : 1.0f);
        // It walks once an appear effect has played out (an enemy without one stays).
        if (std::any_of(
                effects.begin(), effects.end(),
                [](const renderengine::render::ParticleEffect* effect) { return effect->IsFinished(); })) {
            DeleteEffects();
            SetAlpha(1.0f);
            SetState(kEnemyChooseCell);
        }
        stepStart = position;
        return;
    default:
        break;
    }
    // The cooldown runs only outside the dead, fade-out and appear states.
    if (hitCooldown > 0.0f) {
        hitCooldown -= step;
    }
    // Choosing retries every frame until MoveToNextCell finds a free next cell.
    if (state == kEnemyChooseCell) {
        MoveToNextCell();
        return;
    }
    if (state == kEnemyGlide) {
        Glide(step);
    }
    // A player in cellX/cellZ is hurt, which is the cell being glided into. GetDamage returns 0
    // during its cooldown, so a player who stays is hit once per kHitCooldown.
    if (state == kEnemyGlide && owner != nullptr && owner->player) {
        Player& player = *owner->player;
        if (CellOf(player.position.x) == cellX && CellOf(player.position.z) == cellZ) {
            player.TakeDamage(GetDamage());
        }
    }
    stepStart = position;
}

void Enemy::UpdateDead(float step) {
    deadClock += step;
    // After deadTime seconds the enemy fades out.
    if (deadClock > deadTime) {
        SetState(kEnemyFadeOut);
        return;
    }
    animationClock += step * kDeathClockRate;
    if (animationClock >= kDeathClockCycle) {
        animationClock = 0.0f;
    }
    const auto frame = static_cast<std::int32_t>(std::lround(animationClock * kDeathClockToFrame));
    if (mainSprite != nullptr) {
        spriteStartFrame = mainSprite->SetFrame(frame);
    }
}

void Enemy::Glide(float step) {
    glideClock += step;
    // Progress grows linearly: speed 100 reaches 1 after 1 s, speed 50 after 2 s.
    glideProgress = GetMaxSpeed() * glideClock * kGlideRate;
    if (glideProgress < 1.0f) {
        position.x = glideStartX + glideDeltaX * glideProgress;
        position.z = glideStartZ + glideDeltaZ * glideProgress;
        position.y = TerrainHeightAt(position.x, position.z);
        SetPosition(position);
        return;
    }
    // At the cell: the next glide starts from where this one's last step left the enemy.
    SetState(kEnemyChooseCell);
    // When no next cell is free, the enemy snaps to the centre of the cell it reached and keeps
    // choosing in later updates.
    if (MoveToNextCell() < 0) {
        const auto x = static_cast<float>(glideTargetX);
        const auto z = static_cast<float>(glideTargetZ);
        SetPosition({x, TerrainHeightAt(x, z), z});
    }
}

std::int32_t Enemy::MoveToNextCell() {
    LevelGrid* grid = owner != nullptr ? owner->grid.get() : nullptr;
    if (grid == nullptr) {
        return -1;
    }
    const std::int32_t x = CellOf(position.x);
    const std::int32_t z = CellOf(position.z);
    const GridCell* cell = grid->Cell(x, z);
    // A direction outside 0..7 means there is no path from this cell.
    if (cell == nullptr || cell->direction < 0 || cell->direction > 7) {
        return -1;
    }
    const std::int32_t d = cell->direction;
    const std::int32_t nextX = x + kStepX[d];
    const std::int32_t nextZ = z + kStepZ[d];
    // A blocked next cell leaves the enemy where it is, still holding its area.
    if (!grid->IsAreaFree(nextX, nextZ, this)) {
        return -1;
    }
    // The old area is released before the new one is marked; cellX/cellZ then name the cell now
    // held.
    grid->ReleaseArea(cellX, cellZ, this);
    grid->MarkArea(nextX, nextZ, this);
    glideClock = 0.0f;
    cellX = nextX;
    cellZ = nextZ;
    state = kEnemyGlide;
    SetAnimation("move", true);
    glideStartX = position.x;
    glideStartZ = position.z;
    // Cell centres: cell 3 gives 3 * 32 + 16 = 112.
    glideTargetX = nextX * kCell + kCell / 2;
    glideTargetZ = nextZ * kCell + kCell / 2;
    direction = d;
    glideDeltaX = static_cast<float>(glideTargetX) - glideStartX;
    glideDeltaZ = static_cast<float>(glideTargetZ) - glideStartZ;
    glideProgress = 0.0f;
    // Two sprite frames per direction, offset by 6: direction 0 uses frame 6, and direction 5 uses
    // frame 0.
    spriteStartFrame = (2 * d + 6) % 16;
    if (mainSprite != nullptr) {
        mainSprite->SetFrame(spriteStartFrame);
    }
    if (shadowSprite != nullptr) {
        shadowSprite->SetFrame(spriteStartFrame);
    }
    return d;
}

float Enemy::GetMaxSpeed() const {
    return maxSpeed;
}

void Enemy::TakeDamage(float amount) {
    health -= amount;
    if (health <= 0.0f) {
        Kill();
    }
}

float Enemy::GetDamage() {
    // Dead or dying enemies deal nothing, and the cooldown starts only when damage is actually
    // dealt.
    if (dead || dying) {
        return 0.0f;
    }
    if (hitCooldown <= 0.0f) {
        hitCooldown = kHitCooldown;
        return damage;
    }
    return 0.0f;
}

void Enemy::Kill() {
    dead = true;
    SetState(kEnemyDead);
    // Dying frees the grid area so other enemies may enter it.
    if (owner != nullptr && owner->grid != nullptr) {
        owner->grid->ReleaseArea(cellX, cellZ, this);
    }
}

void Enemy::DrawWithShots(double dt) {
    if (drawnShadow != nullptr) {
        drawnShadow->Draw(position);
    }
    if (mainSprite != nullptr) {
        mainSprite->Draw(position);
    }
    for (CShotBase* shot : shots) {
        shot->Draw(device, dt);
    }
    BaseObject::Draw(device, dt);
}

void Enemy::SetState(std::int32_t newState) {
    state = newState;
    // Choose and glide share the move animation; fade-out keeps the dead animation and only starts
    // the half-second timer.
    switch (newState) {
    case kEnemyAppear:
        PlaySound(kSoundOnAppear);
        stateTimer = 0.5f;
        SetAnimation("appear", true);
        break;
    case kEnemyChooseCell:
    case kEnemyGlide:
        SetAnimation("move", true);
        break;
    case kEnemyDead:
        PlaySound(kSoundOnDead);
        deadClock = 0.0f;
        spriteStartFrame = 0;
        SetAnimation("dead", true);
        break;
    case kEnemyFadeOut:
        stateTimer = 0.5f;
        break;
    default:
        break;
    }
}

void DrawAllEnemies(renderengine::render::RenderDevice* device, double dt) {
    if (device == nullptr) {
        return;
    }
    // A copy: drawing never adds or removes enemies, but the list must not be walked while it could.
    const std::vector<Enemy*> enemies = EnemyList();
    for (Enemy* enemy : enemies) {
        if (!enemy->IsOutsideFrustum(device->GetFrustum().planes)) {
            enemy->DrawWithShots(dt);
        }
    }
}

void AddEnemyRespawnRecord(EnemyRespawnList& list, float x, float z, std::int32_t variant,
                           std::int32_t shapeType, const ObjectData* data) {
    EnemyRespawnRecord record;
    record.x = x;
    record.z = z;
    record.variant = variant;
    record.shapeType = shapeType;
    record.data = data;
    list.records.push_back(record);
}

void TickEnemyRespawns(EnemyRespawnList& list, double dt) {
    const LevelGrid* grid = list.level != nullptr ? list.level->grid.get() : nullptr;
    for (std::size_t i = 0; i < list.records.size(); ++i) {
        EnemyRespawnRecord& record = list.records[i];
        // Records with a live enemy wait; their countdown starts when the enemy's destructor arms
        // the record.
        if (record.liveEnemy != nullptr) {
            continue;
        }
        if (record.countdown > 0.0f) {
            record.countdown -= static_cast<float>(dt);
        }
        // A record whose countdown ran out retries every tick until the grid lets it spawn at its
        // position.
        if (record.countdown <= 0.0f && grid != nullptr && grid->CanSpawnAt(record.x, record.z)) {
            SpawnEnemy(list, static_cast<std::int32_t>(i));
        }
    }
}

void SpawnEnemy(EnemyRespawnList& list, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.records.size()) {
        return;
    }
    EnemyRespawnRecord& record = list.records[static_cast<std::size_t>(index)];
    if (record.liveEnemy != nullptr) {
        return;
    }
    // The record index goes with the enemy so it can re-arm this record when destroyed.
    auto* enemy = new Enemy(list.level, record.x, record.z, record.shapeType, record.data, record.variant,
                            index, &list);
    if (list.level != nullptr) {
        // Without a level, the enemy is held only by EnemyList and the record.
        list.level->AddObject(enemy);
    }
    record.liveEnemy = enemy;
    record.countdown = 0.0f;
}

void ArmEnemyRespawn(EnemyRespawnList& list, const Enemy& enemy) {
    // An index outside the list is ignored.
    if (enemy.recordIndex < 0 || static_cast<std::size_t>(enemy.recordIndex) >= list.records.size()) {
        return;
    }
    EnemyRespawnRecord& record = list.records[static_cast<std::size_t>(enemy.recordIndex)];
    record.liveEnemy = nullptr;
    record.countdown = enemy.respawnTime;
}

} // namespace game::ingame::objects
