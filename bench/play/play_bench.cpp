// A level in play, one frame at a time: Level::Update (the sweep of removed objects, the spawn
// points, the path field every 0.5 s, the enemies, the player's sub-stepped move with its touches
// and its shots, the end test) and the deko objects' update, which the game runs in the level's
// render pass. The level is 128 x 128 cells with 500 objects (80 walls in short rows, 420 deko
// objects of every kind scattered over it) and 40 enemy spawn points round the middle, where the
// craft circles at 300 units per second, firing every 10 frames; enemies walk at it, are shot
// and come back. The path field refresh (a frame in 30 at 60 frames per second) is measured on
// its own as well. Recording device, the demo objects.xml, the built archive's particle effects.
//
// Goals: under 1 ms per frame; the path field refresh under 2 ms.

#include "core/asset.h"
#include "game/level.h"
#include "game/level_file.h"
#include "game/level_grid.h"
#include "game/objects/deko_object.h"
#include "game/objects/enemy.h"
#include "game/objects/player.h"
#include "platform/d3d/d3d_backend.h"
#include "render/particle_effect.h"
#include "render/render_device.h"
#include "render/render_system.h"
#include "render/texture_cache.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace gio = game::ingame::objects;

constexpr int kSize = 128;
constexpr double kFrame = 1.0 / 60.0;
// Deko kinds of the demo objects.xml placed in turn.
constexpr std::uint8_t kKinds[] = {1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 15, 16, 18, 19, 20, 21, 22, 24, 33};

std::int16_t Centre(int cell) {
    return static_cast<std::int16_t>(cell * 32 + 16);
}

LevelFile MakeLevel() {
    LevelFile file = MakeFlatLevelFile(kSize, kSize);
    file.startX = Centre(kSize / 2);
    file.startZ = Centre(kSize / 2);
    std::uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(range));
    };
    const auto add = [&file](std::uint8_t type, int x, int z, int variant = 0) {
        LevelObjectRecord record;
        record.type = type;
        record.x = Centre(x);
        record.z = Centre(z);
        record.variant = static_cast<std::uint8_t>(variant);
        file.objects.push_back(record);
    };
    // 80 walls: 16 rows of 5 away from the middle.
    for (int row = 0; row < 16; ++row) {
        const int x = 8 + (row % 4) * 30;
        const int z = 8 + (row / 4) * 30;
        for (int i = 0; i < 5; ++i) {
            add(23, x + i, z);
        }
    }
    // 420 deko objects anywhere but on the walls and the craft's ring.
    for (int placed = 0; placed < 420;) {
        const int x = 2 + next(kSize - 4);
        const int z = 2 + next(kSize - 4);
        const int dx = x - kSize / 2;
        const int dz = z - kSize / 2;
        if ((z - 8) % 30 == 0 || dx * dx + dz * dz < 16 * 16) {
            continue;
        }
        add(kKinds[placed % std::size(kKinds)], x, z);
        ++placed;
    }
    // 40 spawn points on a ring 8 to 14 cells from the middle.
    for (int i = 0; i < 40; ++i) {
        const double a = i * 2.0 * 3.14159265358979 / 40.0;
        const double r = 8.0 + (i % 4) * 2.0;
        add(32, kSize / 2 + static_cast<int>(std::lround(r * std::cos(a))),
            kSize / 2 + static_cast<int>(std::lround(r * std::sin(a))));
    }
    file.objectCount = static_cast<std::int32_t>(file.objects.size());
    return file;
}

class PlayLevel {
public:
    PlayLevel() {
        core::AssetSystemInit("kestrabol", KB_ARCHIVES, 0, 0, 0);
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        system_ = std::make_unique<renderengine::render::RenderSystem>();
        device_ = system_->CreateDevice(nullptr, 1024, 768, true);
        record_.groundTex.push_back(core::Guid{{1, 2, 3, 4}});
        record_.wall = core::Guid{{5, 6, 7, 8}};
        level.reset(Level::Build("Bench", MakeLevel(), &record_, device_, KB_OBJECTS_XML));
        // Into play: the enemies come out and walk.
        for (int frame = 0; frame < 600; ++frame) {
            Frame();
        }
    }
    ~PlayLevel() {
        level.reset();
        renderengine::render::ClearParticleQueue();
        renderengine::render::ClearTextureCache();
        delete device_;
        system_.reset();
        core::AssetSystemShutdown();
    }

    // The session's part (steer, fire), the level's update and the deko objects' update.
    void Frame() {
        gio::Player& craft = *level->player;
        // The craft circles the middle, kept alive so that the play goes on.
        const double t = frames_ * kFrame;
        const gio::Vec3 wanted{static_cast<float>(300.0 * std::cos(t * 1.5)), 0.0f,
                               static_cast<float>(300.0 * std::sin(t * 1.5))};
        craft.Accelerate(
            {(wanted.x - craft.velocity.x) * 0.0002f, 0.0f, (wanted.z - craft.velocity.z) * 0.0002f});
        if (frames_ % 10 == 0) {
            craft.Fire();
        }
        craft.health = 100.0f;
        craft.lives = 3;
        level->Update(true, kFrame);
        for (gio::DekoObject* object : gio::DekoList()) {
            object->Update(kFrame);
        }
        ++frames_;
    }

    std::unique_ptr<Level> level;

private:
    std::unique_ptr<renderengine::render::RenderSystem> system_;
    renderengine::render::RenderDevice* device_ = nullptr;
    LevelRecord record_;
    long frames_ = 0;
};

PlayLevel& Play() {
    static PlayLevel play;
    return play;
}

void BM_PlayFrame(benchmark::State& state) {
    PlayLevel& play = Play();
    std::size_t enemies = 0;
    std::size_t shots = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        play.Frame();
        enemies += gio::EnemyList().size();
        shots += play.level->player->shots.size();
        ++frames;
    }
    std::size_t objects = 0;
    for (const auto* object : play.level->objects) {
        objects += object != nullptr ? 1 : 0;
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["enemies"] = static_cast<double>(enemies) / static_cast<double>(frames);
    state.counters["shots"] = static_cast<double>(shots) / static_cast<double>(frames);
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PathFieldRefresh(benchmark::State& state) {
    PlayLevel& play = Play();
    for (auto _ : state) {
        play.level->grid->UpdatePathField();
    }
    int reached = 0;
    for (int z = 0; z < kSize; ++z) {
        for (int x = 0; x < kSize; ++x) {
            const GridCell* cell = play.level->grid->Cell(x, z);
            reached += cell != nullptr && cell->direction >= 0 ? 1 : 0;
        }
    }
    state.counters["cells_reached"] = reached;
}
BENCHMARK(BM_PathFieldRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
