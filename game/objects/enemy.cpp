#include "game/objects/enemy.h"

#include "game/level.h"
#include "game/level_grid.h"
#include "game/objects/enemy_respawn.h"
#include "game/objects/shot_base.h"
#include "render/render_device.h"
#include "render/sprite.h"

#include <algorithm>

namespace game::ingame::objects {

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
    SetState(kEnemyAppear);
}

Enemy::~Enemy() {
    auto& list = EnemyList();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end()) {
        list.erase(found);
    }
    if (respawnList != nullptr) {
        ArmEnemyRespawn(*respawnList, *this);
    }
    for (CShotBase* shot : shots) {
        delete shot;
    }
    shots.clear();
}

ObjectKind Enemy::GetKind() const {
    return kKindEnemy;
}

void Enemy::Update(double dt) {
    BaseObject::Update(dt);
    // The walk along the path field, the death animation and the fades follow with the play code.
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
    if (owner != nullptr && owner->grid != nullptr) {
        owner->grid->MarkArea(cellX, cellZ, nullptr);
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
        if (record.liveEnemy != nullptr) {
            continue;
        }
        if (record.countdown > 0.0f) {
            record.countdown -= static_cast<float>(dt);
        }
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
    auto* enemy = new Enemy(list.level, record.x, record.z, record.shapeType, record.data, record.variant,
                            index, &list);
    if (list.level != nullptr) {
        list.level->AddObject(enemy);
    }
    record.liveEnemy = enemy;
    record.countdown = 0.0f;
}

void ArmEnemyRespawn(EnemyRespawnList& list, const Enemy& enemy) {
    if (enemy.recordIndex < 0 || static_cast<std::size_t>(enemy.recordIndex) >= list.records.size()) {
        return;
    }
    EnemyRespawnRecord& record = list.records[static_cast<std::size_t>(enemy.recordIndex)];
    record.liveEnemy = nullptr;
    record.countdown = enemy.respawnTime;
}

} // namespace game::ingame::objects
