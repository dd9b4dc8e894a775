/*
 * Builds the shared fixtures of the level and object tests. kTestObjectsXml is an objects.xml text
 * whose editorIDs match TestKind and whose asset Guids follow TestGuid, and BuildLevel writes it
 * into a temp folder and passes its path to Level::Build. MemoryAssets keeps each asset as a
 * vector of 32-bit words, a 9-word header followed by the payload, and answers Load and GetType
 * from it. It frees and locks none of its own blocks and forwards everything about Guids or blocks
 * it lacks to fallback. TestDevice installs that store and a backend before creating the device,
 * and its destructor undoes both in reverse order.
 */
#include "level_fixture.h"

#include "core/fourcc.h"
#include "game/objects/deko_object.h"
#include "game/objects/enemy.h"
#include "game/objects/wall.h"
#include "platform/d3d/d3d_backend.h"
#include "render/particle_effect.h"
#include "render/texture_cache.h"

#include <gtest/gtest.h>

#include <cstring>

namespace gametest {

// Each editorID equals a TestKind value, and each asset text N-0-0-7e57 reads as TestGuid(0xN);
// for example 104-0-0-7e57 is TestGuid(kTexCraft). EditorIDs 32 and 33 share the name Enemy but
// are separate kinds. The player's hit particle names 10c, which the memory store holds only if a
// test adds it.
const char* const kTestObjectsXml = R"(<objects>
  <player name="Player" sizeX="24" sizeY="24" maxHealth="100" damage="5" initLifes="3" lifePoints="1000">
    <renderer name="animatedSprite" type="normal" texSplittX="16">
      <shape type="2"><anim name="move"><asset asset="104-0-0-7e57"/></anim></shape>
    </renderer>
    <renderer name="animatedSprite" type="shot" texSplittX="4">
      <shape type="2" asset="10b-0-0-7e57" shotX="0" shotY="12" shotZ="20" shotSpeed="400">
        <particle asset="100-0-0-7e57"/><particle name="hit" asset="10c-0-0-7e57"/>
      </shape>
    </renderer>
    <logic name="player">
      <shape type="2" neutral="boost"><particle asset="100-0-0-7e57" fixpos="1" scale="1"/></shape>
    </logic>
  </player>
  <object editorID="1" name="Block" sizeX="32" sizeY="32">
    <objdata><shape type="0" collAction="bounce" bounceFc="0.5"/></objdata>
  </object>
  <object editorID="3" name="Coin" sizeX="16" sizeY="16">
    <renderer name="animatedSprite" type="normal" texSplittX="8">
      <shape type="0"><anim name="idle"><asset asset="103-0-0-7e57"/></anim>
        <anim name="dead"><particle asset="101-0-0-7e57"/></anim></shape>
    </renderer>
    <objdata><shape type="0" collAction="destroy" points="10"/></objdata>
  </object>
  <object editorID="6" name="Special" sizeX="20" sizeY="20">
    <objdata><shape type="0" collAction="destroy" points="25"/></objdata>
    <logic name="special"><shape type="0" specialfor="2" duration="10" feigndead="3"/></logic>
  </object>
  <object editorID="7" name="Slippery" sizeX="32" sizeY="32">
    <renderer name="terrainQuad" tilesPerTexture="2"><shape type="0" asset="108-0-0-7e57"/></renderer>
    <objdata><shape type="0" collAction="slippery"/></objdata>
    <logic name="floorchange"><shape type="0" friction="0.1" control="0.25"/></logic>
  </object>
  <object editorID="9" name="Boost" sizeX="32" sizeY="32">
    <renderer name="quad3d_textrans">
      <shape type="0" asset="102-0-0-7e57"/><shape type="0" asset="102-0-0-7e57"/>
      <quad type="0" minx="-16" miny="-16" maxx="16" maxy="16" rotX="90"/>
      <quad type="1" minx="-16" miny="-8" maxx="16" maxy="8" rotX="90" rotY="90"/>
    </renderer>
    <objdata><shape type="0" collAction="boost"/></objdata>
    <logic name="boost"><shape type="0" speedAdd="100" speedAngle="0"/><shape type="0" speedAdd="100" speedAngle="90"/></logic>
  </object>
  <object editorID="10" name="Oneway" sizeX="32" sizeY="32">
    <objdata><shape type="0" collAction="oneway"/></objdata>
    <logic name="oneway"><shape type="0" speedAngle="0"/><shape type="0" speedAngle="90"/></logic>
  </object>
  <object editorID="11" name="Bumper" sizeX="24" sizeY="24">
    <objdata><shape type="0" collAction="bumper" bounceFc="1.5"/></objdata>
    <logic name="bumper"><shape type="0" speedAdd="300"/></logic>
  </object>
  <object editorID="12" name="Stopper" sizeX="32" sizeY="32">
    <objdata><shape type="0" collAction="stopper" bounceFc="0.3"/></objdata>
    <logic name="stopper"><shape type="0" speedSet="40"/></logic>
  </object>
  <object editorID="13" name="Memory" sizeX="28" sizeY="28">
    <renderer name="animatedSprite" type="normal"><shape type="0" asset="109-0-0-7e57"/></renderer>
    <renderer name="animatedSprite" type="layer" enable="0">
      <shape type="0" asset="10a-0-0-7e57"><particle asset="100-0-0-7e57"/></shape>
    </renderer>
    <objdata><shape type="0" collAction="memory" points="50"/></objdata>
  </object>
  <object editorID="15" name="Crate" sizeX="28" sizeY="28">
    <renderer name="animatedSprite" type="normal">
      <shape type="0"><anim name="idle"><asset asset="105-0-0-7e57"/></anim>
        <anim name="inactive"><asset asset="106-0-0-7e57"/><particle asset="100-0-0-7e57"/></anim></shape>
    </renderer>
    <objdata><shape type="0" collAction="move" bounceFc="0.5" points="20"/></objdata>
  </object>
  <object editorID="16" name="CrateGoal" sizeX="32" sizeY="32">
    <renderer name="animatedSprite" type="normal">
      <shape type="0"><anim name="idle"><asset asset="107-0-0-7e57"/><particle asset="100-0-0-7e57"/></anim></shape>
    </renderer>
    <objdata><shape type="0" collAction="nothing" collSubAction="crate" points="5"/></objdata>
  </object>
  <object editorID="19" name="Barrier" sizeX="32" sizeY="32" damage="10">
    <objdata><shape type="0" collAction="violence"/></objdata>
  </object>
  <object editorID="20" name="SwitchOff" sizeX="24" sizeY="24">
    <objdata><shape type="0" collAction="bounce" collSubAction="switch" collActionShot="switch"/></objdata>
    <logic name="switch"><shape type="0" swobj="Barrier" what="disable"/></logic>
  </object>
  <object editorID="25" name="SwitchOn" sizeX="24" sizeY="24">
    <objdata><shape type="0" collAction="bounce" collSubAction="switch"/></objdata>
    <logic name="switch"><shape type="0" swobj="Barrier" what="enable"/></logic>
  </object>
  <object editorID="26" name="SwitchToggle" sizeX="24" sizeY="24">
    <objdata><shape type="0" collAction="bounce" collSubAction="switch"/></objdata>
    <logic name="switch"><shape type="0" swobj="Barrier" what="toggle"/></logic>
  </object>
  <object editorID="22" name="TeleporterTarget" sizeX="28" sizeY="28">
    <objdata><shape type="0" collAction="nothing"/></objdata>
  </object>
  <object editorID="23" name="Wall" sizeX="32" sizeY="32">
    <objdata><shape type="0" collAction="bounce"/></objdata>
  </object>
  <object editorID="32" name="Enemy" sizeX="32" sizeY="32">
    <renderer name="animatedSprite" type="normal" texSplittX="16">
      <shape type="0"><anim name="appear"><particle asset="101-0-0-7e57"/></anim>
        <anim name="move"><asset asset="10d-0-0-7e57"/></anim>
        <anim name="dead"><asset asset="10d-0-0-7e57"/></anim></shape>
    </renderer>
    <objdata><shape type="0" collAction="bounce" collActionShot="destroy" points="100" maxHealth="3" damage="10"
                    moveSpeed="80" respawnTime="6" deadTime="2"/></objdata>
  </object>
  <object editorID="33" name="Enemy" sizeX="32" sizeY="32">
    <objdata><shape type="0" collAction="violence" collActionShot="destroy" points="30"/></objdata>
  </object>
  <object editorID="4" name="ExtraLife" sizeX="16" sizeY="16">
    <objdata><shape type="0" collAction="destroy" points="50"/></objdata>
  </object>
  <object editorID="5" name="Health" sizeX="16" sizeY="16">
    <objdata><shape type="0" collAction="destroy" points="5" health="25"/></objdata>
  </object>
  <object editorID="8" name="Sticky" sizeX="32" sizeY="32">
    <objdata><shape type="0" collAction="sticky"/></objdata>
    <logic name="floorchange"><shape type="0" friction="3" control="0.4"/></logic>
  </object>
  <object editorID="14" name="LevelEnd" sizeX="32" sizeY="32">
    <objdata><shape type="0" collAction="levelend"/></objdata>
  </object>
  <object editorID="18" name="Breakable" sizeX="28" sizeY="28" maxHealth="10">
    <objdata><shape type="0" collAction="breakable" collActionShot="destroy" bounceFc="0.6" points="20"/></objdata>
  </object>
  <object editorID="21" name="Teleporter" sizeX="28" sizeY="28">
    <objdata><shape type="0" collAction="teleport" collActionShot="teleport"/></objdata>
  </object>
  <object editorID="24" name="Hedge" sizeX="32" sizeY="16">
    <objdata><shape type="0" collAction="shotdead" collActionShot="shotdead"/></objdata>
  </object>
</objects>
)";

// Records made here carry the kind text "test", which the file round-trip test expects to read
// back, and have no extra bytes.
LevelObjectRecord Object(std::uint8_t type, std::int16_t x, std::int16_t z, std::uint8_t variant,
                         std::uint8_t shapeType) {
    LevelObjectRecord record;
    record.type = type;
    record.x = x;
    record.z = z;
    record.variant = variant;
    record.shapeType = shapeType;
    record.kind = "test";
    return record;
}

// Sets the given goal, one ground texture, a wall and spo as start figure; every other field keeps
// its default.
LevelRecord MakeLevelRecord(std::int32_t goal) {
    LevelRecord record;
    record.goal = goal;
    record.groundTex.push_back(core::Guid{{1, 2, 3, 4}});
    record.wall = core::Guid{{5, 6, 7, 8}};
    record.startFigure = kFigureSpo;
    return record;
}

// objects.xml is rewritten on every call, so each build reads the text passed in. The level is
// built under the name "Test", and the unique_ptr takes ownership of the returned pointer; it is
// null when Build returns null.
std::unique_ptr<Level> BuildLevel(const TempFolder& folder, const LevelFile& file, const LevelRecord* record,
                                  renderengine::render::RenderDevice* device, const std::string& objectsXml) {
    const std::string path = folder.File("objects.xml");
    WriteBytes(path, std::vector<std::uint8_t>(objectsXml.begin(), objectsXml.end()));
    return std::unique_ptr<Level>(Level::Build("Test", file, record, device, path.c_str()));
}

void MemoryAssets::Add(const core::Guid& guid, std::uint32_t type, const std::vector<std::uint8_t>& data) {
    // operator[] creates the entry on first use, and adding the same Guid again overwrites its
    // block.
    std::vector<std::uint32_t>& block = blocks_[guid];
    // The block is 9 header words followed by the payload rounded up to whole words. For example,
    // 5 data bytes give 9 + (5 + 3) / 4 = 11 words, and the last three bytes stay zero.
    block.assign(9 + (data.size() + 3) / 4, 0);
    // Word 0 holds the header size in bytes (36), words 1 to 4 hold the Guid, word 5 holds the
    // type that Load and GetType read, and word 6 holds the payload length in bytes.
    const std::uint32_t header[9] = {
        36, guid.w[0], guid.w[1], guid.w[2], guid.w[3], type, static_cast<std::uint32_t>(data.size()), 0, 0};
    std::memcpy(block.data(), header, sizeof header);
    // Skipped for empty data, because data() of an empty vector may be null, and memcpy must not
    // receive a null pointer.
    if (!data.empty()) {
        std::memcpy(block.data() + 9, data.data(), data.size());
    }
}

void MemoryAssets::AddTexture(const core::Guid& guid, std::uint32_t width, std::uint32_t height,
                              const std::vector<std::uint32_t>& pixels) {
    // The payload is five header words (20 bytes) followed by 4 bytes per pixel. A 2 x 2 texture
    // gives 36 bytes, which Add stores as 9 + 9 = 18 words.
    std::vector<std::uint8_t> data(20 + pixels.size() * 4);
    // The last word, 20, equals the byte offset at which the pixels are copied below.
    const std::uint32_t words[5] = {21, width, height, 0, 20}; // A8R8G8B8
    std::memcpy(data.data(), words, sizeof(words));
    std::memcpy(data.data() + 20, pixels.data(), pixels.size() * 4);
    // Tagged with the FourCC of "TEX", so a Load that asks for that type matches word 5.
    Add(guid, core::FourCC("TEX"), data);
}

// Blocks held here take precedence over the fallback, and the variant is ignored for them. A type
// of 0 accepts any stored type, and a type mismatch returns null without asking the fallback. The
// returned pointer is the block's first header word.
const void* MemoryAssets::Load(const core::Guid& guid, std::uint32_t type, std::uint32_t variant) {
    auto it = blocks_.find(guid);
    if (it == blocks_.end()) {
        return fallback != nullptr ? fallback->Load(guid, type, variant) : nullptr;
    }
    if (type != 0 && it->second[5] != type) {
        return nullptr;
    }
    return it->second.data();
}

// Returns word 5 of a held block; otherwise the fallback's answer, or 0 when there is no fallback.
std::uint32_t MemoryAssets::GetType(const core::Guid& guid) {
    auto it = blocks_.find(guid);
    if (it == blocks_.end()) {
        return fallback != nullptr ? fallback->GetType(guid) : 0;
    }
    return it->second[5];
}

// Scans every held block for a matching start address, so only pointers that Load returned for
// held blocks count as owned.
bool MemoryAssets::Owns(const void* block) const {
    for (const auto& entry : blocks_) {
        if (entry.second.data() == block) {
            return true;
        }
    }
    return false;
}

// Blocks of the memory store need no care; the fallback's do.
const void* MemoryAssets::FindMeta(const core::Guid& guid, std::uint32_t id, std::uint32_t* size) {
    // A held Guid has no metadata: the result is null and size is left unwritten.
    return fallback != nullptr && blocks_.count(guid) == 0 ? fallback->FindMeta(guid, id, size) : nullptr;
}

// A held block is not freed here; it stays until the store is destroyed or Add replaces it.
void MemoryAssets::FreeBlock(const void* block) {
    if (fallback != nullptr && !Owns(block)) {
        fallback->FreeBlock(block);
    }
}

// Freeing a held Guid does nothing; only Guids the store lacks are passed to the fallback.
void MemoryAssets::Free(const core::Guid& guid) {
    if (fallback != nullptr && blocks_.count(guid) == 0) {
        fallback->Free(guid);
    }
}

// Lock and unlock use the same Owns test, so every block the fallback sees locked is also the one
// it sees unlocked.
void MemoryAssets::LockBlock(const void* block) {
    if (fallback != nullptr && !Owns(block)) {
        fallback->LockBlock(block);
    }
}

void MemoryAssets::UnlockBlock(const void* block) {
    if (fallback != nullptr && !Owns(block)) {
        fallback->UnlockBlock(block);
    }
}

// The fallback is pointed at the asset manager's store before this store is installed, so Guids
// not added here still resolve. The texture cache is then cleared, so no texture cached through an
// earlier store is reused.
TestDevice::TestDevice(bool recording, std::uint32_t width, std::uint32_t height) {
    assets.fallback = &renderengine::render::Assets();
    renderengine::render::SetAssetAccess(&assets);
    renderengine::render::ClearTextureCache();
    // The backend is chosen before the system and device are created: the recording backend when
    // recording is true, otherwise OpenGL.
    platform::d3d::SetBackend(recording ? platform::d3d::Backend::Recording : platform::d3d::Backend::OpenGL);
    system = std::make_unique<renderengine::render::RenderSystem>();
    device = system->CreateDevice(nullptr, width, height, true);
    // A non-fatal check: if it fails, the constructor still finishes and device stays null.
    EXPECT_NE(device, nullptr);
}

// Teardown runs in reverse. The particle queue and texture cache are emptied while the device
// still exists, and the device is deleted before the system that created it. The backend goes back
// to OpenGL whichever one was chosen, and the store is uninstalled last, just before the assets
// member is destroyed.
TestDevice::~TestDevice() {
    renderengine::render::ClearParticleQueue();
    renderengine::render::ClearTextureCache();
    delete device;
    system.reset();
    platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
    renderengine::render::SetAssetAccess(nullptr);
}

} // namespace gametest
