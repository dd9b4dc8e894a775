#include "game/level.h"

#include "core/trace.h"
#include "game/level_grid.h"
#include "game/objects/deko_memory.h"
#include "game/objects/deko_object.h"
#include "game/objects/enemy.h"
#include "game/objects/enemy_respawn.h"
#include "game/objects/object_database.h"
#include "game/objects/player.h"
#include "game/objects/vec3_math.h"
#include "game/objects/wall.h"
#include "game/objects/wall_batch.h"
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

template <typename T> void SortByDepth(std::vector<T*>& list) {
    if (list.size() < 2) {
        return;
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const T* a, const T* b) { return gio::CompareObjectDepth(a, b) < 0; });
}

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

} // namespace

Level* Level::Load(const std::string& name, const LevelRecord* record,
                   renderengine::render::RenderDevice* device) {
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
    auto* level = new Level(name, file.width, file.height, record, device, objectsXml);
    level->CreatePlayer(static_cast<float>(file.startX), static_cast<float>(file.startZ));
    const int w = file.width;
    const int h = file.height;
    for (int z = 0; z <= h; ++z) {
        for (int x = 0; x <= w; ++x) {
            level->terrain->SetHeight(x, z, file.heights[static_cast<std::size_t>((w + 1) * z + x)]);
        }
    }
    for (int z = 0; z < h; ++z) {
        for (int x = 0; x < w; ++x) {
            level->terrain->SetCellFlag(x, z,
                                        file.cellFlags[static_cast<std::size_t>(w * z + x)] != 0 ? 1 : 0);
        }
    }
    for (const LevelObjectRecord& object : file.objects) {
        level->CreateObject(object.type, object.x, object.z, object.variant, object.shapeType);
    }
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
    maxX = static_cast<float>(width) * kCellSize;
    maxZ = static_cast<float>(height) * kCellSize;
    platform::srand(static_cast<unsigned int>(std::time(nullptr)));
    // A record without ground textures leaves the chunks on the fallback texture.
    if (record != nullptr && !record->groundTex.empty()) {
        const int count = static_cast<int>(record->groundTex.size());
        const int chunksX = width / 16 + 1;
        for (int cx = 0; cx <= width / 16; ++cx) {
            for (int cz = 0; cz <= height / 16; ++cz) {
                const int r = platform::rand() % count;
                terrain->SetChunkTexture(chunksX * cz + cx, record->groundTex[static_cast<std::size_t>(r)]);
            }
        }
    }
    objectDatabase = std::make_unique<gio::ObjectDatabase>();
    gio::LoadObjectsXml(*objectDatabase, objectsXml);
    grid = std::make_unique<LevelGrid>(width, height, this);
    gridTimer = 0.0f;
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
    for (BaseObject* object : objects) {
        delete object;
    }
    objects.clear();
    for (BaseObject* object : removedObjects) {
        if (object != nullptr) {
            grid->RemoveObject(object);
            delete object;
        }
    }
    removedObjects.clear();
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
    if (!gio::IsShapeType(shapeType)) {
        core::debug::TraceError("level %s: object type %d at (%d, %d) has shape type %d outside 0..9\n", name,
                                type, static_cast<int>(x), static_cast<int>(z), shapeType);
    }
    BaseObject* made = nullptr;
    if (type == kTypeWall) {
        made = new gio::Wall(this, x, z, variant, data);
        gio::SetWallTexture(device, record != nullptr ? record->wall : core::Guid{});
    } else if (type == kTypeEnemySpawn) {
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
    const auto index = static_cast<std::int32_t>(objects.size() - 1);
    const std::string typeName = object->GetTypeName();
    if (typeName == "TeleporterTarget") {
        teleporterTargets.push_back(object);
    }
    const std::int32_t goal = record != nullptr ? record->goal : kGoalWinzone;
    if ((goal == kGoalCompleteMemoryStone && typeName == "Memory") ||
        (goal == kGoalCompleteCrates && typeName == "Crate") ||
        (goal == kGoalDestroyEnemy && typeName == "Enemy")) {
        missionTargets.push_back(index);
    }
}

void Level::CreatePlayer(float x, float z) {
    const std::int32_t figure = record != nullptr ? record->startFigure : kFigureSpo;
    player = std::make_unique<gio::Player>(this, x, z, figure, objectDatabase->player.get());
}

void Level::AddObject(BaseObject* object) {
    objects.push_back(object);
}

void Level::RemoveObject(std::size_t index) {
    if (index >= objects.size() || objects[index] == nullptr) {
        return;
    }
    removedObjects.push_back(objects[index]);
    objects[index] = nullptr;
}

bool Level::GetBackgroundGuid(core::Guid& guid) const {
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
    return record != nullptr && n >= 0 && n < 32 && (record->figureMask & (1 << n)) != 0;
}

std::int32_t Level::Update(bool simulate, double dt) {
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
    if (simulate && running) {
        if (grid && spawnPointCount > 0) {
            gio::TickEnemyRespawns(*respawnList, dt);
            gridTimer += static_cast<float>(dt);
            if (gridTimer > kPathFieldInterval) {
                gridTimer = 0.0f;
                grid->UpdatePathField();
            }
        }
        const std::vector<gio::Enemy*> enemies = gio::EnemyList();
        for (gio::Enemy* enemy : enemies) {
            enemy->Update(dt);
        }
    }
    if (player) {
        player->Update(dt);
    }
    if (endState == 1) {
        return 1;
    }
    bool ended = endFlag;
    if (!ended && record != nullptr) {
        switch (record->goal) {
        case kGoalCompleteMemoryStone:
        case kGoalDestroyEnemy:
        case kGoalCompleteCrates:
            ended = IsMissionComplete();
            break;
        case kGoalTimeLimit:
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
    return object != nullptr && !object->IsDeadOrDying() && object->active;
}

bool Level::CollideObject(const Vec3& centre, float radius, BaseObject* mover, Vec3& velocity,
                          Vec3& contact) {
    for (BaseObject* object : objects) {
        if (!IsLive(object) || object == mover) {
            continue;
        }
        const float reach = object->radius + kPreTestSlack + radius + kPreTestSlack;
        if (gio::GroundDistanceSquared(object->position, centre) > reach * reach) {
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
    return terrain ? terrain->HeightAt(x, z) : 0.0f;
}

Level::Vec3 Level::GetNormalAt(float x, float z) const {
    if (!terrain) {
        return {0.0f, 1.0f, 0.0f};
    }
    const float h0 = terrain->HeightAt(x - 1.0f, z - 1.0f);
    const float hx = terrain->HeightAt(x + 1.0f, z);
    const float hz = terrain->HeightAt(x, z + 1.0f);
    const float dx = h0 - hx;
    const float dz = h0 - hz;
    const float length = renderengine::render::SqrtF(dx * dx + kHeightScaleSquared + dz * dz);
    return {dx / length, kHeightScale / length, dz / length};
}

bool Level::IsMissionComplete() const {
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
        if (candidate->variant == variant) {
            target = candidate;
            return true;
        }
    }
    return false;
}

void Level::TouchMemoryStone(BaseObject* stone) {
    auto* memory = dynamic_cast<gio::DekoMemory*>(stone);
    if (memory == nullptr || memory->variant < 0) {
        return;
    }
    const auto index = static_cast<std::size_t>(memory->variant);
    if (memoryPairs.size() <= index) {
        memoryPairs.resize(index + 1, {nullptr, nullptr});
    }
    auto& [first, second] = memoryPairs[index];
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
