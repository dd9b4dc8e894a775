/*
 * Builds a level from its file and then runs it each frame. Load reads "levels\<name>.lvl". Build
 * fills the terrain grid and creates the player and every placed object. Update sweeps finished
 * removals, moves enemies and the player, and checks the level's goal. Objects live in the objects
 * vector, and removal only nulls a slot and moves the object to removedObjects, so the indices
 * held in missionTargets stay valid until the object finishes and is deleted. Walls, deko objects
 * and enemies are also kept in global lists, which the destructor empties before it deletes.
 * TouchObjects, CollideObject and CollideShot are the collision queries, each running a cheap
 * circle or segment pre-test before asking the object's collision box.
 */
#include "game/level.h"

#include "core/crc32.h"
#include "core/trace.h"
#include "game/level_grid.h"
#include "game/objects/deko_memory.h"
#include "game/objects/deko_object.h"
#include "game/objects/enemy.h"
#include "game/objects/enemy_respawn.h"
#include "game/objects/object_database.h"
#include "game/objects/player.h"
#include "game/objects/shot_base.h"
#include "game/objects/vec3_math.h"
#include "game/objects/wall.h"
#include "game/objects/wall_batch.h"
#include "game/saturating.h"
#include "platform/sys/crt_rand.h"
#include "render/particle_effect.h"
#include "render/sprite_batch.h"
#include "render/terrain_grid.h"

#include <algorithm>
#include <ctime>

namespace {

namespace gio = game::ingame::objects;
using gio::BaseObject;

constexpr const char* kTraceId = ".\\Level";
// 13.07 squared, as the ground normal uses it.
constexpr float kHeightScaleSquared = 170.82489f;
// Slack of the circle pre-test on each side.
constexpr float kPreTestSlack = 4.0f;

// The sort is stable, so objects of equal depth keep the order in which the file placed them.
template <typename T> void SortByDepth(std::vector<T*>& list) {
    if (list.size() < 2) {
        return;
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const T* a, const T* b) { return gio::CompareObjectDepth(a, b) < 0; });
}

// These actions let a mover through in CollideObject; every other action blocks and bounces it.
bool PassesBlockingExemption(std::int32_t action) {
    switch (action) {
    case gio::kCollNothing:
    case gio::kCollDestroy:
    case gio::kCollSticky:
    case gio::kCollSlippery:
    case gio::kCollOneway:
    case gio::kCollTeleport:
        return true;
    default:
        return false;
    }
}

// Shots pass these objects by.
bool IsShotTransparent(std::int32_t action) {
    switch (action) {
    case gio::kCollNothing:
    case gio::kCollSticky:
    case gio::kCollSlippery:
    case gio::kCollOneway:
    case gio::kCollTeleport:
    case gio::kCollBoost:
        return true;
    default:
        return false;
    }
}

// The circle pre-test of the touch and move tests: the ground distance of the object from the
// centre within both radii and their slack.
bool WithinReach(const BaseObject& object, const Level::Vec3& centre, float radius) {
    // An object radius of 10 and a mover radius of 6 reach 10 + 4 + 6 + 4 = 24, so the box test
    // runs only within 24 units on the ground.
    const float reach = object.radius + kPreTestSlack + radius + kPreTestSlack;
    return gio::GroundDistanceSquared(object.position, centre) <= reach * reach;
}

// The squared ground-plane distance from a point to the segment a..b.
float SegmentDistanceSquared(const Level::Vec3& a, const Level::Vec3& b, const Level::Vec3& point) {
    const float sx = b.x - a.x;
    const float sz = b.z - a.z;
    const float length2 = sx * sx + sz * sz;
    // t projects the point onto the segment and is held in 0..1. With a = (0, 0) and b = (10, 0),
    // point (5, 3) gives t = 0.5 and 9, while point (-4, 3) gives t = 0 and 25. A zero-length
    // segment measures to a.
    float t = length2 > 0.0f ? ((point.x - a.x) * sx + (point.z - a.z) * sz) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = a.x + sx * t - point.x;
    const float dz = a.z + sz * t - point.z;
    return dx * dx + dz * dz;
}

// Type names are compared by hash against GetTypeNameHash in TouchPickUp.
const std::uint32_t kCoinName = core::Crc32String("Coin");
const std::uint32_t kExtraLifeName = core::Crc32String("ExtraLife");
// Damage of a destroyable object hit by a shot that the player did not fire.
constexpr float kForeignShotDamage = 10.0f;
// Shots beyond every hit.
constexpr float kFarthestShotHit = 100000000.0f;
// Boxes of destroyable objects and switches are grown by this much for shots.
constexpr float kShotGrow = 48.0f;
// A shot's segment lies in the ground plane, where a box's faces have no height: they are given
// this much either side of it, so that a shot crossing a face hits it even when its step is
// longer than the box is deep.
constexpr float kShotFaceBand = 1.0f;

} // namespace

Level* Level::Load(const std::string& name, const LevelRecord* record,
                   renderengine::render::RenderDevice* device) {
    // A file that cannot be read gives null with the error traced, and nothing is built.
    const std::string path = "levels\\" + name + ".lvl";
    core::debug::TracePrint(kTraceId, core::debug::kTraceLevelNormal, "%s", "Loading {}... " + path);
    LevelFile file;
    std::string error;
    if (!ReadLevelFile(path, file, error)) {
        core::debug::TraceError("level: %s: %s\n", path, error);
        return nullptr;
    }
    return Build(name, file, record, device);
}

Level* Level::Build(const std::string& name, const LevelFile& file, const LevelRecord* record,
                    renderengine::render::RenderDevice* device, const char* objectsXml) {
    // The constructor loads the object data, and the player and every object take their data from
    // it.
    auto* level = new Level(name, file.width, file.height, record, device, objectsXml);
    level->CreatePlayer(static_cast<float>(file.startX), static_cast<float>(file.startZ));
    const int w = file.width;
    const int h = file.height;
    // Heights are per vertex, (w + 1) by (h + 1), row by row in z: with w = 2, vertex (1, 1) is
    // entry 3 * 1 + 1 = 4.
    for (int z = 0; z <= h; ++z) {
        for (int x = 0; x <= w; ++x) {
            level->terrain->SetHeight(x, z, file.heights[static_cast<std::size_t>((w + 1) * z + x)]);
        }
    }
    // Cell flags are per cell, w by h; any non-zero byte becomes 1.
    for (int z = 0; z < h; ++z) {
        for (int x = 0; x < w; ++x) {
            level->terrain->SetCellFlag(x, z,
                                        file.cellFlags[static_cast<std::size_t>(w * z + x)] != 0 ? 1 : 0);
        }
    }
    for (const LevelObjectRecord& object : file.objects) {
        level->CreateObject(object.type, object.x, object.z, object.variant, object.shapeType);
    }
    // Sorting and the grid build run only after every object is in place.
    SortByDepth(gio::WallList());
    SortByDepth(gio::DekoList());
    level->grid->Build();
    return level;
}

Level::Level(const std::string& levelName, std::int16_t width, std::int16_t height,
             const LevelRecord* levelRecord, renderengine::render::RenderDevice* renderDevice,
             const char* objectsXml)
    : name(levelName), cellsX(width), cellsZ(height), device(renderDevice), record(levelRecord) {
    terrain = std::make_unique<renderengine::render::TerrainGrid>(device);
    renderengine::render::SetCurrentTerrain(terrain.get());
    terrain->Init(width, height);
    terrain->SetCellSize(kCellSize, kCellSize);
    terrain->SetHeightScale(kHeightScale);
    // The playable area is width by height cells; CollideShot ends a shot whose step leaves
    // 0..maxX or 0..maxZ.
    maxX = static_cast<float>(width) * kCellSize;
    maxZ = static_cast<float>(height) * kCellSize;
    // Seeded from the clock, so the chunk textures can differ from one load to the next.
    platform::srand(static_cast<unsigned int>(std::time(nullptr)));
    // A record without ground textures leaves the chunks on the fallback texture.
    if (record != nullptr && !record->groundTex.empty()) {
        const int count = static_cast<int>(record->groundTex.size());
        // Chunks cover 16 cells each, plus one more on each axis: 40 by 20 cells give chunksX = 3,
        // cx 0..2 and cz 0..1, which is six chunks, each given a random texture from the record's
        // list.
        const int chunksX = width / 16 + 1;
        for (int cx = 0; cx <= width / 16; ++cx) {
            for (int cz = 0; cz <= height / 16; ++cz) {
                const int r = platform::rand() % count;
                terrain->SetChunkTexture(chunksX * cz + cx, record->groundTex[static_cast<std::size_t>(r)]);
            }
        }
    }
    // The object data must exist before CreatePlayer and CreateObject run, because both look it
    // up.
    objectDatabase = std::make_unique<gio::ObjectDatabase>();
    gio::LoadObjectsXml(*objectDatabase, objectsXml);
    grid = std::make_unique<LevelGrid>(width, height, this);
    gridTimer = 0.0f;
    // The respawn list keeps a pointer back to this level.
    respawnList = std::make_unique<gio::EnemyRespawnList>();
    respawnList->level = this;
}

Level::~Level() {
    renderengine::render::ClearParticleQueue();
    gio::ReleaseWallBatch();
    // Every object of the global lists is this level's and goes now: emptied first, each
    // destructor's search of its list ends at once instead of walking thousands of entries.
    gio::WallList().clear();
    gio::DekoList().clear();
    gio::EnemyList().clear();
    // Slots emptied by RemoveObject are null, and deleting null does nothing.
    for (BaseObject* object : objects) {
        delete object;
    }
    objects.clear();
    // Removed objects leave the grid before they are deleted, which is why the grid is reset only
    // afterwards.
    for (BaseObject* object : removedObjects) {
        if (object != nullptr) {
            grid->RemoveObject(object);
            delete object;
        }
    }
    removedObjects.clear();
    // The object data is cleared last, after every object made with its data has gone.
    player.reset();
    respawnList.reset();
    grid.reset();
    if (terrain) {
        terrain->Release();
        terrain.reset();
    }
    if (objectDatabase) {
        gio::ClearObjectDatabase(*objectDatabase);
        objectDatabase.reset();
    }
    teleporterTargets.clear();
    memoryPairs.clear();
    missionTargets.clear();
}

void Level::CreateObject(std::int32_t type, float x, float z, std::int32_t variant, std::int32_t shapeType) {
    // These two types are skipped without a trace.
    if (type == kTypeDropped17 || type == kTypeDropped28) {
        return;
    }
    const gio::ObjectData* data = gio::FindObjectDataOrNull(*objectDatabase, type);
    if (data == nullptr) {
        // A damaged file or a level made for other object data: the record is left out.
        core::debug::TraceError("level %s: object type %d at (%d, %d) has no data in objects.xml; left out\n",
                                name, type, static_cast<int>(x), static_cast<int>(z));
        return;
    }
    // An unknown shape type is only traced, and the object is still made.
    if (!gio::IsShapeType(shapeType)) {
        core::debug::TraceError("level %s: object type %d at (%d, %d) has shape type %d outside 0..9\n", name,
                                type, static_cast<int>(x), static_cast<int>(z), shapeType);
    }
    BaseObject* made = nullptr;
    if (type == kTypeWall) {
        made = new gio::Wall(this, x, z, variant, data);
        // Each wall sets the shared wall texture again from the record, or to a null id when there
        // is no record.
        gio::SetWallTexture(device, record != nullptr ? record->wall : core::Guid{});
    } else if (type == kTypeEnemySpawn) {
        // Spawn points become respawn records, not objects; spawnPointCount > 0 makes Update tick
        // the respawns and the path field.
        gio::AddEnemyRespawnRecord(*respawnList, x, z, variant, shapeType, data);
        spawnPointCount += 1;
        return;
    } else if (type == kTypeMemoryStone) {
        made = new gio::DekoMemory(this, x, z, variant, shapeType, data);
    } else {
        made = new gio::DekoObject(this, x, z, variant, shapeType, data);
    }
    RegisterObject(made);
}

void Level::RegisterObject(BaseObject* object) {
    objects.push_back(object);
    // The index is the object's slot in objects, which stays stable because removal nulls slots
    // instead of erasing them.
    const auto index = static_cast<std::int32_t>(objects.size() - 1);
    const std::string typeName = object->GetTypeName();
    if (typeName == "TeleporterTarget") {
        teleporterTargets.push_back(object);
    }
    // Without a record the goal counts as win-zone, so no object becomes a mission target.
    const std::int32_t goal = record != nullptr ? record->goal : kGoalWinzone;
    if ((goal == kGoalCompleteMemoryStone && typeName == "Memory") ||
        (goal == kGoalCompleteCrates && typeName == "Crate") ||
        (goal == kGoalDestroyEnemy && typeName == "Enemy")) {
        missionTargets.push_back(index);
    }
}

void Level::CreatePlayer(float x, float z) {
    // Without a record the player starts as kFigureSpo.
    const std::int32_t figure = record != nullptr ? record->startFigure : kFigureSpo;
    player = std::make_unique<gio::Player>(this, x, z, figure, objectDatabase->player.get());
}

// Unlike RegisterObject, this lists the object in objects alone, never as a teleporter target or
// mission target.
void Level::AddObject(BaseObject* object) {
    objects.push_back(object);
}

void Level::RemoveObject(std::size_t index) {
    // An index out of range or already emptied is ignored, so removing the same object twice does
    // nothing.
    if (index >= objects.size() || objects[index] == nullptr) {
        return;
    }
    // The object is not deleted here: Update deletes it once IsFinished holds, and until then it
    // stays in its grid cells.
    removedObjects.push_back(objects[index]);
    objects[index] = nullptr;
}

bool Level::GetBackgroundGuid(core::Guid& guid) const {
    // False for a missing record or a null background id, and guid is then left unchanged.
    if (record == nullptr || record->background.IsNull()) {
        return false;
    }
    guid = record->background;
    return true;
}

void Level::GetMusicGuid(core::Guid& guid) const {
    guid = record != nullptr ? record->music : core::Guid{};
}

bool Level::IsFigureBitSet(int n) const {
    // Bits outside 0..31 read false instead of shifting past the width of an int.
    return record != nullptr && n >= 0 && n < 32 && (record->figureMask & (1 << n)) != 0;
}

std::int32_t Level::Update(bool simulate, double dt) {
    // Swap-and-pop: a deleted or empty entry takes the last entry's place and i stays put, so the
    // moved entry is checked in the same pass.
    for (std::size_t i = 0; i < removedObjects.size();) {
        BaseObject*& entry = removedObjects[i];
        if (entry != nullptr && entry->IsFinished()) {
            // Out of the grid first: its cells must not keep a deleted blocker.
            grid->RemoveObject(entry);
            delete entry;
            entry = nullptr;
        }
        if (entry == nullptr) {
            entry = removedObjects.back();
            removedObjects.pop_back();
            continue;
        }
        ++i;
    }
    // Enemies and respawns move only while simulating and running; the player below is updated on
    // every call.
    if (simulate && running) {
        if (grid && spawnPointCount > 0) {
            gio::TickEnemyRespawns(*respawnList, dt);
            gridTimer += static_cast<float>(dt);
            // The path field is rebuilt once more than kPathFieldInterval has passed, and the
            // timer then restarts at 0.
            if (gridTimer > kPathFieldInterval) {
                gridTimer = 0.0f;
                grid->UpdatePathField();
            }
        }
        // Enemies are only made by the spawn points above and deleted by the sweep: the list
        // keeps still while they move.
        const std::vector<gio::Enemy*>& enemies = gio::EnemyList();
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            enemies[i]->Update(dt);
        }
    }
    if (player) {
        player->Update(dt);
    }
    // Once ended, the level stays ended: later calls return 1 without checking the goal.
    if (endState == 1) {
        return 1;
    }
    // endFlag ends a level of any goal; goals other than the four below end only through it.
    bool ended = endFlag;
    if (!ended && record != nullptr) {
        switch (record->goal) {
        case kGoalCompleteMemoryStone:
        case kGoalDestroyEnemy:
        case kGoalCompleteCrates:
            // Mission goals end when IsMissionComplete holds, which is true at once for a level
            // with no targets.
            ended = IsMissionComplete();
            break;
        case kGoalTimeLimit:
            // Time passes only while running; with 60 s allowed, the level ends on the frame in
            // which elapsed reaches 60.
            if (running) {
                elapsed += static_cast<float>(dt);
            }
            ended = elapsed >= record->time;
            break;
        default:
            break;
        }
    }
    if (ended) {
        running = false;
        endState = 1;
    }
    return endState;
}

void Level::Render(double dt) {
    if (terrain) {
        terrain->Render();
    }
    // The wall batch is rebuilt every frame and drawn only when it holds triangles.
    gio::BuildWallBatch(device);
    if (gio::WallBatchTriangles() != 0) {
        gio::DrawWallBatch(device);
    }
    gio::UpdateAndDrawDekoObjects(device, dt);
    renderengine::render::FlushNoDepthSpriteBatch(device);
    renderengine::render::FlushSpriteBatch(device);
    gio::DrawAllEnemies(device, dt);
    if (player) {
        player->DrawWithShots(dt);
    }
    renderengine::render::RenderQueuedParticleEffects(device);
}

bool Level::IsLive(const BaseObject* object) {
    // Dead, dying or switched-off objects, and emptied slots, take part in no collision.
    return object != nullptr && !object->IsDeadOrDying() && object->active;
}

void Level::AwardPlayer(bool moverIsPlayer, std::int32_t points, std::int32_t health) {
    // Points and health go only to a player mover; enemies earn nothing.
    if (!moverIsPlayer || !player) {
        return;
    }
    if (points != 0) {
        player->AddScore(points);
    }
    if (health != 0) {
        player->AddHealth(health);
    }
}

void Level::TouchPickUp(std::size_t index, bool moverIsPlayer) {
    BaseObject* object = objects[index];
    float duration = 0.0f;
    float feignDead = -1.0f;
    const std::int32_t special = object->GetSpecial(&duration, &feignDead);
    // special >= 0 names the figure the pick-up is for. If the craft is another figure, or the
    // special fails to start, the object stays and nothing is awarded.
    if (special >= 0) {
        // A special is for one figure, and only a special that starts is collected.
        if (!player || special != player->shapeType || !player->StartSpecial(duration)) {
            return;
        }
        if (auto* deko = dynamic_cast<gio::DekoObject*>(object)) {
            player->SetSpecialIcon(deko->CloneIconSprite());
        }
        // With a feign-dead time the object dies after that delay and keeps its slot; otherwise it
        // goes now.
        if (feignDead <= 0.0f) {
            object->Kill();
            RemoveObject(index);
        } else {
            object->KillAfter(feignDead);
        }
        AwardPlayer(moverIsPlayer, object->GetPoints(), object->GetShapeHealth());
        return;
    }
    if (player) {
        if (object->GetTypeNameHash() == kCoinName) {
            player->coins = SaturatingAdd(player->coins, 1);
        } else if (object->GetTypeNameHash() == kExtraLifeName) {
            player->AddLife();
        }
    }
    // Points and health are read before the object is killed and removed.
    const std::int32_t points = object->GetPoints();
    const std::int32_t health = object->GetShapeHealth();
    object->Kill();
    RemoveObject(index);
    AwardPlayer(moverIsPlayer, points, health);
}

bool Level::TouchObjects(const Vec3& centre, float radius, BaseObject* mover, Vec3& velocity, Vec3& contact,
                         Vec3& step) {
    gio::Player* craft = player.get();
    const bool moverIsPlayer = mover != nullptr && mover == craft;
    // Neutrality is always checked on the player's craft, whoever the mover is.
    const auto neutral = [craft](const char* kind) { return craft != nullptr && craft->IsNeutralTo(kind); };
    // Objects are never added while touches run; a pick-up only empties its own entry.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        BaseObject* object = objects[i];
        if (!IsLive(object) || object == mover || !WithinReach(*object, centre, radius)) {
            continue;
        }
        gio::ObjectCollisionBox* box = object->GetCollisionBox();
        if (box == nullptr) {
            continue;
        }
        const gio::BoxHit hit = box->IntersectSphere(centre, radius);
        if (!hit.hit) {
            continue;
        }
        contact = hit.point;
        // Enemies hurt the player on touch whatever their action, before the action is handled.
        if (object->GetKind() == gio::kKindEnemy && moverIsPlayer) {
            craft->TakeDamage(object->GetDamage());
        }
        bool bounce = false;
        switch (object->GetCollAction()) {
        // Pick-ups, boosts, one-ways and floor changes let the loop go on, so several can act in
        // one call; every case that returns ends the test at that object.
        case gio::kCollDestroy:
            TouchPickUp(i, moverIsPlayer);
            continue;
        case gio::kCollBoost:
            if (!neutral("boost")) {
                object->OnBoost(&velocity);
            }
            continue;
        case gio::kCollOneway:
            if (!neutral("oneway")) {
                object->OnOneway(&velocity);
                object->OnOneway(&step);
            }
            continue;
        case gio::kCollSlippery:
        case gio::kCollSticky:
            if (craft != nullptr &&
                !neutral(object->GetCollAction() == gio::kCollSlippery ? "slippery" : "sticky")) {
                // The floor object changes the craft's own friction and control.
                object->GetFloorChange(&craft->friction, &craft->control);
            }
            continue;
        case gio::kCollLevelEnd:
            object->Kill();
            if (craft != nullptr) {
                craft->MoveTo(object);
            }
            running = false;
            return true;
        case gio::kCollBreakable:
            // A craft neutral to breakables breaks the object and gets its points but no health;
            // otherwise the mover bounces off.
            if (neutral("breakable")) {
                AwardPlayer(moverIsPlayer, object->GetPoints(), 0);
                object->Kill();
                RemoveObject(i);
                continue;
            }
            bounce = true;
            break;
        case gio::kCollViolence:
            if (neutral("elbarrier")) {
                continue;
            }
            if (craft != nullptr) {
                craft->TakeDamage(object->GetDamage());
            }
            bounce = true;
            break;
        case gio::kCollTeleport:
            // A teleporter always ends the test, whether or not a target with the same variant is
            // found and whether or not a teleport is already running.
            if (craft != nullptr && !craft->IsTeleporting()) {
                BaseObject* target = nullptr;
                if (FindTeleportTarget(object->variant, target)) {
                    craft->StartTeleport(object, target);
                }
            }
            return true;
        case gio::kCollMemory:
            TouchMemoryStone(object);
            bounce = true;
            break;
        case gio::kCollStopper:
            // A stopper scales the velocity without turning it.
            velocity = gio::Scale(velocity, object->GetBounceFactor());
            return true;
        case gio::kCollMove:
            object->OnMove(&velocity);
            bounce = true;
            break;
        case gio::kCollBumper:
            // A bumper turns the velocity back and scales it: a factor of 1.5 makes (10, 0, 0)
            // into (-15, 0, 0).
            velocity = gio::Scale(velocity, -object->GetBounceFactor());
            AwardPlayer(moverIsPlayer, object->GetPoints(), object->GetShapeHealth());
            return true;
        case gio::kCollBounce:
            bounce = true;
            break;
        default: // shotdead, switch, nothing
            continue;
        }
        // A bounce plays the sound, reflects the velocity about the box normal, scales it by the
        // object's factor and fires the object's switch if it has one, then ends the test.
        if (bounce) {
            object->PlaySound(gio::kSoundOnBounce);
            gio::Reflect(velocity, hit.normal);
            velocity = gio::Scale(velocity, object->GetBounceFactor());
            if (object->GetCollSubAction() == gio::kCollSubSwitch) {
                object->TriggerSwitch();
            }
            return true;
        }
    }
    return false;
}

bool Level::CollideShot(const Vec3& position, const Vec3& step, game::ingame::objects::CShotBase* shot,
                        Vec3& hit) {
    const Vec3 start{position.x, 0.0f, position.z};
    const Vec3 end{position.x + step.x, step.y, position.z + step.z};
    // A step ending outside the level stops the shot before any object is tested.
    if (end.x < 0.0f || end.x > maxX || end.z < 0.0f || end.z > maxZ) {
        return true;
    }
    float best = kFarthestShotHit;
    // winner == objects.size() means no hit yet; the hit closest to start, by squared distance,
    // wins.
    std::size_t winner = objects.size();
    std::int32_t winnerAction = gio::kCollNothing;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        BaseObject* object = objects[i];
        if (!IsLive(object) || object == shot || !object->box) {
            continue;
        }
        // Out of reach of even the most grown box: the sweep could not hit it (the box turns
        // about its centre, so no corner lies farther than its half diagonal).
        const Vec3& half = object->box->half;
        // With half sizes of 10, 10 and 10, reach2 is 3 * 58 * 58 = 10092, which is about 100
        // units.
        const float reach2 = (half.x + kShotGrow) * (half.x + kShotGrow) +
                             (half.y + kShotGrow) * (half.y + kShotGrow) +
                             (half.z + kShotGrow) * (half.z + kShotGrow);
        if (SegmentDistanceSquared(start, end, object->position) > reach2) {
            continue;
        }
        const std::int32_t action = object->GetCollActionShot();
        if (IsShotTransparent(action)) {
            continue;
        }
        gio::ObjectCollisionBox* box = object->GetCollisionBox();
        // Destroyable objects and switches are hit 48 units early on every axis; other objects
        // keep their box and get only kShotFaceBand in height.
        const float grow = action == gio::kCollDestroy || action == gio::kCollSwitch ? kShotGrow : 0.0f;
        const gio::BoxHit found =
            box->SweepPoint(start, end, {grow, grow > 0.0f ? grow : kShotFaceBand, grow});
        if (!found.hit) {
            continue;
        }
        const float distance = gio::LengthSquared(gio::Sub(found.point, start));
        if (distance < best) {
            best = distance;
            winner = i;
            winnerAction = action;
            hit = found.point;
        }
    }
    if (winner == objects.size()) {
        return false;
    }
    BaseObject* object = objects[winner];
    switch (winnerAction) {
    case gio::kCollShotDead:
        return true;
    case gio::kCollDestroy:
        // The player's shots deal the player's damage and award on the kill; any other shot deals
        // kForeignShotDamage and awards nothing.
        if (player && shot != nullptr && shot->firer == player.get()) {
            object->TakeDamage(player->GetDamage());
            if (object->IsDeadOrDying()) {
                AwardPlayer(true, object->GetPoints(), object->GetShapeHealth());
            }
        } else {
            object->TakeDamage(kForeignShotDamage);
        }
        if (object->IsDeadOrDying()) {
            // A dead object leaves its slot at once, and its deletion waits for Update.
            RemoveObject(winner);
        }
        return true;
    case gio::kCollSwitch:
        object->TriggerSwitch();
        return true;
    // Any other action lets the shot fly on, and hit still holds the nearest point.
    default:
        return false;
    }
}

bool Level::CollideObject(const Vec3& centre, float radius, BaseObject* mover, Vec3& velocity,
                          Vec3& contact) {
    // Unlike TouchObjects, the first blocking object ends the test; objects that let the mover
    // through are passed over.
    for (BaseObject* object : objects) {
        if (!IsLive(object) || object == mover) {
            continue;
        }
        if (!WithinReach(*object, centre, radius)) {
            continue;
        }
        gio::ObjectCollisionBox* box = object->GetCollisionBox();
        if (box == nullptr) {
            continue;
        }
        const gio::BoxHit hit = box->IntersectSphere(centre, radius);
        if (!hit.hit) {
            continue;
        }
        contact = hit.point;
        bool blocks = !PassesBlockingExemption(object->GetCollAction());
        // A completed crate blocks whatever its action. An open crate of the mover's shape type
        // moves the mover onto it and ends the test, and any other mover meets the crate by its
        // action.
        if (object->GetCollSubAction() == gio::kCollSubCrate) {
            if (object->IsCompleted()) {
                blocks = true;
            } else if (mover != nullptr && object->shapeType == mover->shapeType) {
                mover->MoveTo(object);
                return true;
            }
        }
        if (!blocks) {
            continue;
        }
        // A blocking object reflects the velocity about the box normal and scales it by the
        // object's bounce factor.
        gio::Reflect(velocity, hit.normal);
        velocity = gio::Scale(velocity, object->GetBounceFactor());
        return true;
    }
    return false;
}

void Level::SwitchObjects(std::uint32_t targetNameHash, std::int32_t what, std::int32_t shapeType) {
    for (BaseObject* object : objects) {
        // Inactive objects are candidates too, so that a switch can bring a disabled one back.
        if (object == nullptr || object->IsDeadOrDying() || object->GetTypeNameHash() != targetNameHash ||
            object->shapeType != shapeType) {
            continue;
        }
        // Every matching object is switched, not only the first; an unknown what leaves objects
        // unchanged.
        switch (what) {
        case gio::kSwitchDisable:
            object->active = false;
            break;
        case gio::kSwitchEnable:
            object->active = true;
            break;
        case gio::kSwitchToggle:
            object->active = !object->active;
            break;
        default:
            break;
        }
    }
}

float Level::GetHeightAt(float x, float z) const {
    // 0 without terrain.
    return terrain ? terrain->HeightAt(x, z) : 0.0f;
}

Level::Vec3 Level::GetNormalAt(float x, float z) const {
    if (!terrain) {
        return {0.0f, 1.0f, 0.0f};
    }
    // Heights are sampled one unit off in x and z, and dx and dz are the falls toward +x and +z:
    // h0 = 5 and hx = 3 give dx = 2.
    const float h0 = terrain->HeightAt(x - 1.0f, z - 1.0f);
    const float hx = terrain->HeightAt(x + 1.0f, z);
    const float hz = terrain->HeightAt(x, z + 1.0f);
    const float dx = h0 - hx;
    const float dz = h0 - hz;
    // Flat ground gives dx = dz = 0 and a normal pointing straight along y; sloping ground tilts
    // it toward the lower side.
    const float length = renderengine::render::SqrtF(dx * dx + kHeightScaleSquared + dz * dz);
    return {dx / length, kHeightScale / length, dz / length};
}

bool Level::IsMissionComplete() const {
    // Targets whose slot was emptied count as done, so a level with no targets is complete at
    // once.
    for (std::int32_t index : missionTargets) {
        const BaseObject* object = index >= 0 && static_cast<std::size_t>(index) < objects.size()
                                       ? objects[static_cast<std::size_t>(index)]
                                       : nullptr;
        if (object != nullptr && !object->IsDeadOrDying() && !object->IsCompleted()) {
            return false;
        }
    }
    return true;
}

bool Level::FindTeleportTarget(std::int32_t variant, BaseObject*& target) const {
    for (BaseObject* candidate : teleporterTargets) {
        // The first target with the teleporter's variant is taken.
        if (candidate->variant == variant) {
            target = candidate;
            return true;
        }
    }
    return false;
}

void Level::TouchMemoryStone(BaseObject* stone) {
    auto* memory = dynamic_cast<gio::DekoMemory*>(stone);
    // Stones pair by variant; a negative variant or a non-memory object is ignored.
    if (memory == nullptr || memory->variant < 0) {
        return;
    }
    const auto index = static_cast<std::size_t>(memory->variant);
    // The pair list grows to cover the variant: variant 2 makes it three pairs long.
    if (memoryPairs.size() <= index) {
        memoryPairs.resize(index + 1, {nullptr, nullptr});
    }
    auto& [first, second] = memoryPairs[index];
    // The first stone touched shows its layer, and touching it again does the same; a different
    // stone of the same variant then completes both, after which the pair ignores every touch.
    if ((first == nullptr || first == memory) && second == nullptr) {
        first = memory;
        memory->ShowLayer(true);
    } else if (first != nullptr && first != memory && second == nullptr) {
        if (auto* other = dynamic_cast<gio::DekoMemory*>(first)) {
            other->SetCompletedClean(true);
        }
        memory->SetCompletedClean(true);
        second = memory;
    }
}
