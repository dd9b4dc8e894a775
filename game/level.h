#pragma once
// Level: one playable level in memory: its ground (TerrainGrid), its cell grid (LevelGrid),
// every object placed in it, the player's craft, the enemy spawn points and the state of its
// mission. Level::Load builds one from the level file "levels\" + name + ".lvl" and the level's
// record in the level database; the game session keeps it, drives it each frame (Update, Render)
// and deletes it when the level is left or restarted.
//
// Objects of the file by editorID: 13 a memory stone (DekoMemory), 23 a wall, 32 an enemy spawn
// point (no object), 17 and 28 nothing, any other a DekoObject.
//
// Objects taken out of play by a touch or a shot move from `objects` (their entry becomes null,
// the index stays) to `removedObjects`, where the frame's sweep deletes each once it reports
// itself finished.

#include "game/level_database.h"
#include "game/level_file.h"
#include "render/render_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace renderengine::render {
class RenderDevice;
class TerrainGrid;
} // namespace renderengine::render

namespace game::ingame::objects {
class BaseObject;
class CShotBase;
class Player;
struct EnemyRespawnList;
struct ObjectDatabase;
} // namespace game::ingame::objects

class LevelGrid;

class Level {
public:
    using BaseObject = game::ingame::objects::BaseObject;
    using Vec3 = renderengine::render::Vec3;

    static constexpr float kCellSize = 32.0f;
    static constexpr float kHeightScale = 13.07f;
    // Seconds between two refreshes of the enemies' path field.
    static constexpr float kPathFieldInterval = 0.5f;
    // editorIDs the loader treats apart.
    static constexpr int kTypeMemoryStone = 13;
    static constexpr int kTypeDropped17 = 17;
    static constexpr int kTypeWall = 23;
    static constexpr int kTypeDropped28 = 28;
    static constexpr int kTypeEnemySpawn = 32;

    // Reads "levels\" + name + ".lvl" and builds the level; null (traced) when the file cannot be
    // opened or is refused, and then nothing is built.
    static Level* Load(const std::string& name, const LevelRecord* record,
                       renderengine::render::RenderDevice* device);
    // Builds the level from a file already read (objects.xml is loaded as for Load).
    static Level* Build(const std::string& name, const LevelFile& file, const LevelRecord* record,
                        renderengine::render::RenderDevice* device, const char* objectsXml = "objects.xml");

    // The terrain (current terrain from now on), ground textures, object database, level grid
    // and respawn list; no objects yet.
    Level(const std::string& name, std::int16_t cellsX, std::int16_t cellsZ, const LevelRecord* record,
          renderengine::render::RenderDevice* device, const char* objectsXml = "objects.xml");
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // The object of one file record, registered.
    void CreateObject(std::int32_t type, float x, float z, std::int32_t variant, std::int32_t shapeType);
    // Adds an object made from the file: objects, teleporter targets, mission targets.
    void RegisterObject(BaseObject* object);
    void CreatePlayer(float x, float z);
    // An object made during play (a respawned enemy): appended to objects only.
    void AddObject(BaseObject* object);
    // Takes a touched or shot object out of play (its entry becomes null).
    void RemoveObject(std::size_t index);

    // The record's background Guid; false (nothing written) for the null Guid or no record.
    bool GetBackgroundGuid(core::Guid& guid) const;
    void GetMusicGuid(core::Guid& guid) const;
    // Bit n of the record's figure mask.
    bool IsFigureBitSet(int n) const;

    // The frame: sweep, spawn points and path field, enemies, player, end test. Returns the end
    // state (0 running, 1 ended).
    std::int32_t Update(bool simulate, double dt);
    // Terrain, walls, deko objects (updated and drawn), sprite batches, enemies, player, queued
    // particle effects.
    void Render(double dt);

    // The craft's touches of one movement sub-step; true when it is stopped.
    bool TouchObjects(const Vec3& centre, float radius, BaseObject* mover, Vec3& velocity, Vec3& contact,
                      Vec3& step);
    // A moving deko object against the others; true when it is blocked (velocity reflected).
    bool CollideObject(const Vec3& centre, float radius, BaseObject* mover, Vec3& velocity, Vec3& contact);
    // A shot's step against the objects; true when the shot ends.
    bool CollideShot(const Vec3& position, const Vec3& step, game::ingame::objects::CShotBase* shot,
                     Vec3& hit);
    // Every object of this name hash and shape type, active or not: 0 enable, 1 disable, 2 toggle.
    void SwitchObjects(std::uint32_t targetNameHash, std::int32_t what, std::int32_t shapeType);
    float GetHeightAt(float x, float z) const;
    // The unit ground normal from three height samples; (0, 1, 0) without terrain.
    Vec3 GetNormalAt(float x, float z) const;
    // Every mission target gone, dead, dying or completed.
    bool IsMissionComplete() const;
    // The first teleporter target of this variant.
    bool FindTeleportTarget(std::int32_t variant, BaseObject*& target) const;
    // The memory handling of a touched stone.
    void TouchMemoryStone(BaseObject* stone);

    renderengine::render::RenderDevice* GetDevice() const { return device; }
    // Live for touches, shots and switches: not null, not dead or dying, active.
    static bool IsLive(const BaseObject* object);

    std::unique_ptr<renderengine::render::TerrainGrid> terrain;
    std::string name;
    std::int16_t cellsX = 0;
    std::int16_t cellsZ = 0;
    renderengine::render::RenderDevice* device = nullptr;
    std::unique_ptr<game::ingame::objects::Player> player;
    std::unique_ptr<game::ingame::objects::ObjectDatabase> objectDatabase;
    // Not owned.
    const LevelRecord* record = nullptr;
    float minX = 0.0f;
    float minZ = 0.0f;
    float maxX = 0.0f;
    float maxZ = 0.0f;
    std::unique_ptr<LevelGrid> grid;
    float gridTimer = 0.0f;
    // Owned (null entries: taken out of play).
    std::vector<BaseObject*> objects;
    // Owned until the sweep deletes them.
    std::vector<BaseObject*> removedObjects;
    std::vector<BaseObject*> teleporterTargets;
    // By a stone's variant index: the first and the second stone touched.
    std::vector<std::pair<BaseObject*, BaseObject*>> memoryPairs;
    // Indices into objects.
    std::vector<std::int32_t> missionTargets;
    std::unique_ptr<game::ingame::objects::EnemyRespawnList> respawnList;
    std::int32_t endState = 0;
    float elapsed = 0.0f;
    bool endFlag = false;
    std::int32_t spawnPointCount = 0;
    bool running = true;

private:
    // A touched pick-up or special (collAction destroy) at objects[index].
    void TouchPickUp(std::size_t index, bool moverIsPlayer);
    // Points and shape health for the player, when the player is the mover.
    void AwardPlayer(bool moverIsPlayer, std::int32_t points, std::int32_t health);
};
