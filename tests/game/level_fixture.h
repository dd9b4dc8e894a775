#pragma once
// Shared pieces of the level and object tests: an objects.xml with one kind of every behaviour,
// level files made with the shared writer, levels built from them in a private folder, and a
// device on the recording or OpenGL backend with an in-memory asset store for textures.

#include "game/level.h"
#include "game/level_file.h"
#include "game_test_support.h"
#include "render/asset_access.h"
#include "render/render_device.h"
#include "render/render_system.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

// editorIDs of kTestObjectsXml.
enum TestKind : std::uint8_t {
    kBlock = 1,
    kCoin = 3,
    kExtraLife = 4,
    kHealth = 5,
    kSpecial = 6,
    kSlippery = 7,
    kSticky = 8,
    kBoost = 9,
    kOneway = 10,
    kBumper = 11,
    kStopper = 12,
    kMemory = 13,
    kLevelEnd = 14,
    kCrate = 15,
    kCrateGoal = 16,
    kBreakable = 18,
    kBarrier = 19,
    kTeleporter = 21,
    kHedge = 24,
    kSwitchOff = 20,
    kSwitchOn = 25,
    kSwitchToggle = 26,
    kTeleporterTarget = 22,
    kWall = 23,
    kEnemySpawn = 32,
    kSentry = 33,
};

// The Guids kTestObjectsXml names its pictures and effects by.
constexpr std::uint32_t kFxGlow = 0x100;
constexpr std::uint32_t kFxNone = 0x101;
constexpr std::uint32_t kTexBoost = 0x102;
constexpr std::uint32_t kTexCoin = 0x103;
constexpr std::uint32_t kTexCraft = 0x104;
constexpr std::uint32_t kTexCrate = 0x105;
constexpr std::uint32_t kTexCrateDone = 0x106;
constexpr std::uint32_t kTexGoal = 0x107;
constexpr std::uint32_t kTexIce = 0x108;
constexpr std::uint32_t kTexStone = 0x109;
constexpr std::uint32_t kTexSymbol = 0x10a;
constexpr std::uint32_t kTexShot = 0x10b;
// The player's shot impact effect: not in the store unless a test adds it.
constexpr std::uint32_t kFxShotHit = 0x10c;
constexpr std::uint32_t kTexEnemy = 0x10d;
inline core::Guid TestGuid(std::uint32_t word0) {
    return core::Guid{{word0, 0, 0, 0x7e57}};
}

extern const char* const kTestObjectsXml;

LevelObjectRecord Object(std::uint8_t type, std::int16_t x, std::int16_t z, std::uint8_t variant = 0,
                         std::uint8_t shapeType = 0);
LevelRecord MakeLevelRecord(std::int32_t goal = kGoalWinzone);

// Writes kTestObjectsXml (or `objectsXml`) into the folder and builds the level; the level's
// global lists are empty again once it is deleted.
std::unique_ptr<Level> BuildLevel(const TempFolder& folder, const LevelFile& file, const LevelRecord* record,
                                  renderengine::render::RenderDevice* device = nullptr,
                                  const std::string& objectsXml = kTestObjectsXml);

// Asset blocks held in memory by Guid; what it does not hold it asks `fallback` for (when set).
class MemoryAssets : public renderengine::render::AssetAccess {
public:
    renderengine::render::AssetAccess* fallback = nullptr;

    void Add(const core::Guid& guid, std::uint32_t type, const std::vector<std::uint8_t>& data);
    // A 'TEX' entry of ARGB pixels (row-major, top row first).
    void AddTexture(const core::Guid& guid, std::uint32_t width, std::uint32_t height,
                    const std::vector<std::uint32_t>& pixels);
    const void* Load(const core::Guid& guid, std::uint32_t type, std::uint32_t variant) override;
    std::uint32_t GetType(const core::Guid& guid) override;
    const void* FindMeta(const core::Guid& guid, std::uint32_t id, std::uint32_t* size) override;
    void FreeBlock(const void* block) override;
    void Free(const core::Guid& guid) override;
    void LockBlock(const void* block) override;
    void UnlockBlock(const void* block) override;

private:
    bool Owns(const void* block) const;

    std::map<core::Guid, std::vector<std::uint32_t>, core::GuidLessFn> blocks_;
};

// A render device on the recording backend (or OpenGL for the pixel tests) with the memory
// asset store installed (falling back to the asset manager's archives); torn down with
// everything the device cached.
class TestDevice {
public:
    TestDevice(bool recording, std::uint32_t width, std::uint32_t height);
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    MemoryAssets assets;
    std::unique_ptr<renderengine::render::RenderSystem> system;
    renderengine::render::RenderDevice* device = nullptr;
};

} // namespace gametest
