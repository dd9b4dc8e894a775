#pragma once
// What the game's fuzz targets share to drive numbers from files through play: a render device on
// the recording backend (nothing is drawn), scratch files, a small objects.xml with the craft and
// the pick-ups that count (a coin, an extra life), and levels built and played a few frames with
// the craft steering and firing.

#include "fuzz_scratch.h"
#include "game/level.h"
#include "game/level_file.h"
#include "game/objects/player.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/recording_device.h"
#include "render/particle_effect.h"
#include "render/render_device.h"
#include "render/render_system.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace fuzzrig {

// editorIDs of kObjectsXml.
constexpr std::uint8_t kCoin = 3;
constexpr std::uint8_t kExtraLife = 4;

// The craft and two pick-ups; the coin's points are the most an int32 holds, so every pick-up
// pushes the score to its top.
inline const char* const kObjectsXml = R"(<objects>
  <player name="Player" sizeX="24" sizeY="24" maxHealth="100" damage="5" initLifes="3" lifePoints="1000"/>
  <object editorID="3" name="Coin" sizeX="16" sizeY="16">
    <objdata><shape type="0" collAction="destroy" points="2147483647"/></objdata>
  </object>
  <object editorID="4" name="ExtraLife" sizeX="16" sizeY="16">
    <objdata><shape type="0" collAction="destroy" points="50" health="25"/></objdata>
  </object>
</objects>)";

// A file in the process's scratch folder (removed at exit).
using fuzzscratch::ScratchFile;

inline bool WriteFile(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The device levels draw on, made once.
inline renderengine::render::RenderDevice* Device() {
    static renderengine::render::RenderDevice* device = [] {
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        static renderengine::render::RenderSystem system;
        return system.CreateDevice(nullptr, 320, 240, true);
    }();
    return device;
}

// The device writes down every call and draw it takes: forgotten after each frame and before each
// level, so that a long run does not keep them all.
inline void ForgetDeviceLog() {
    if (platform::d3d::RecordingControl* log = platform::d3d::AsRecording(Device()->GetD3DDevice())) {
        log->ClearLog();
    }
}

// kObjectsXml as a file, written once.
inline const std::string& ObjectsFile() {
    static const std::string path = [] {
        const std::string file = ScratchFile("objects.xml");
        WriteFile(file, kObjectsXml, std::char_traits<char>::length(kObjectsXml));
        return file;
    }();
    return path;
}

// A flat level of 12 x 12 cells with the craft in the middle and these objects.
inline std::unique_ptr<Level> BuildLevel(const std::vector<LevelObjectRecord>& objects,
                                         const LevelRecord& record,
                                         const std::string& objectsFile = ObjectsFile()) {
    ForgetDeviceLog();
    LevelFile file = MakeFlatLevelFile(12, 12);
    file.objects = objects;
    file.objectCount = static_cast<std::int32_t>(objects.size());
    return std::unique_ptr<Level>(Level::Build("Fuzz", file, &record, Device(), objectsFile.c_str()));
}

inline LevelObjectRecord Object(std::uint8_t type, std::int16_t x, std::int16_t z, std::uint8_t variant = 0,
                                std::uint8_t shapeType = 0) {
    LevelObjectRecord record;
    record.type = type;
    record.x = x;
    record.z = z;
    record.variant = variant;
    record.shapeType = shapeType;
    return record;
}

// Frames of play, updated and drawn: the craft steers round a circle and fires every few frames.
inline void Play(Level& level, int frames, double dt = 0.05) {
    for (int frame = 0; frame < frames; ++frame) {
        if (level.player) {
            const float turn = static_cast<float>(frame) * 0.7f;
            level.player->Accelerate({0.3f * std::cos(turn), 0.0f, 0.3f * std::sin(turn)});
            if (frame % 4 == 0) {
                level.player->Fire();
            }
        }
        level.Update(true, dt);
        level.Render(dt);
        ForgetDeviceLog();
    }
    renderengine::render::ClearParticleQueue();
}

} // namespace fuzzrig
