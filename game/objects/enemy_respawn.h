#pragma once
// The level's enemy spawn points: one record per spawn point of the level file (object type 32).
// A record without a live enemy counts its countdown down and spawns a new enemy once the
// countdown has run out and the level grid says the player is near and reachable; an enemy's
// destructor hands its record the respawn time as the new countdown.

#include "game/objects/object_data.h"

#include <cstdint>
#include <vector>

class Level;

namespace game::ingame::objects {

class Enemy;

struct EnemyRespawnRecord {
    float x = 0.0f;
    float z = 0.0f;
    std::int32_t variant = 0;
    std::int32_t shapeType = 0;
    // The object data of editorID 32; not owned.
    const ObjectData* data = nullptr;
    // Seconds.
    float countdown = 0.0f;
    Enemy* liveEnemy = nullptr;
};

struct EnemyRespawnList {
    Level* level = nullptr;
    std::vector<EnemyRespawnRecord> records;
};

// A record with countdown 0 and no live enemy.
void AddEnemyRespawnRecord(EnemyRespawnList& list, float x, float z, std::int32_t variant,
                           std::int32_t shapeType, const ObjectData* data);
// Counts the records down and spawns where the countdown has run out and the player is near.
void TickEnemyRespawns(EnemyRespawnList& list, double dt);
// A new enemy for the record (index inside the list, no live enemy), added to the level.
void SpawnEnemy(EnemyRespawnList& list, std::int32_t index);
// The enemy's record: no live enemy, countdown := the enemy's respawn time.
void ArmEnemyRespawn(EnemyRespawnList& list, const Enemy& enemy);

} // namespace game::ingame::objects
