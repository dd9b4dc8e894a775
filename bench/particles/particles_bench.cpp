// Emitter update cost per particle, and the time to build every terrain chunk of a 128 x 128 level.

#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/recording_device.h"
#include "platform/sys/crt_rand.h"
#include "render/particle_emitter.h"
#include "render/render_device.h"
#include "render/render_system.h"
#include "render/terrain_grid.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using renderengine::render::ParticleEmitterDesc;
using renderengine::render::ParticleParamPair;

ParticleParamPair Pair(int kindA, float a, float b, float c = 0.0f) {
    return {{kindA, a, b, c}, {0, 0.0f, 0.0f, 0.0f}};
}

// A busy emitter: random spawn, per-particle size and colour, drag and a drifting sway, so every
// per-particle step of the update runs.
ParticleEmitterDesc BusyDesc(float maxLive) {
    ParticleEmitterDesc desc{};
    desc.lifetime = Pair(1, 1e9f, 0.0f); // nothing dies, the count stays at the limit
    desc.rate = Pair(1, 1e9f, 0.0f);
    desc.maxLive = Pair(1, maxLive, 0.0f);
    for (ParticleParamPair& offset : desc.spawnOffset) {
        offset = Pair(5, -10.0f, 10.0f);
    }
    desc.speed[1] = Pair(5, 20.0f, 60.0f);
    desc.gravity = 1;
    desc.size = Pair(1, 2.0f, 3.0f);
    desc.colour[0] = Pair(1, 1.0f, -0.5f);
    desc.colour[1] = Pair(1, 1.0f, 0.0f);
    desc.colour[2] = Pair(1, 0.6f, -0.2f);
    desc.colour[3] = Pair(1, 0.2f, 0.0f);
    desc.acceleration = Pair(1, -0.5f, 0.0f);
    desc.drift[0] = Pair(7, 0.5f, 0.0f, 4.0f);
    return desc;
}

void BM_EmitterUpdate(benchmark::State& state) {
    platform::srand(1);
    const ParticleEmitterDesc desc = BusyDesc(static_cast<float>(state.range(0)));
    renderengine::render::ParticleEmitterInstance instance;
    instance.emitting = 1;
    renderengine::render::SimulateEmitter(instance, desc, 0.02, 1.0f); // fills up to the limit
    for (auto _ : state) {
        renderengine::render::SimulateEmitter(instance, desc, 0.02, 1.0f);
        benchmark::DoNotOptimize(instance.particles);
    }
    state.SetItemsProcessed(state.iterations() * instance.count);
    state.counters["particles"] = instance.count;
    renderengine::render::FreeEmitterParticles(instance);
}
BENCHMARK(BM_EmitterUpdate)->Arg(250)->Arg(4000)->Arg(65536);

// A 128 x 128 level of rolling ground.
void FillLevel(renderengine::render::TerrainGrid& grid) {
    grid.Init(128, 128);
    platform::srand(7);
    for (int z = 0; z <= 128; ++z) {
        for (int x = 0; x <= 128; ++x) {
            grid.SetHeight(x, z, static_cast<std::int8_t>(platform::rand() % 5 - 2));
            if (x < 128 && z < 128) {
                grid.SetCellFlag(x, z, platform::rand() % 8 != 0 ? 1 : 0);
            }
        }
    }
}

void BM_TerrainChunkWrite128(benchmark::State& state) {
    renderengine::render::TerrainGrid grid(nullptr);
    FillLevel(grid);
    std::vector<renderengine::render::TerrainVertex> vertices(renderengine::render::kTerrainChunkVertices);
    std::vector<std::uint16_t> indices(renderengine::render::kTerrainChunkVertices);
    for (auto _ : state) {
        for (int cx = 0; cx < grid.ChunksX(); ++cx) {
            for (int cz = 0; cz < grid.ChunksZ(); ++cz) {
                grid.WriteChunkVertices(cx, cz, vertices.data());
                benchmark::DoNotOptimize(grid.WriteChunkIndices(cx, cz, indices.data()));
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["chunks"] = grid.ChunkCount();
}
BENCHMARK(BM_TerrainChunkWrite128)->Unit(benchmark::kMicrosecond);

// The rebuild and draw of every chunk through the recording device, as the level's first frame does.
void BM_TerrainRebuild128(benchmark::State& state) {
    platform::d3d::SetBackend(platform::d3d::Backend::Recording);
    auto system = std::make_unique<renderengine::render::RenderSystem>();
    std::unique_ptr<renderengine::render::RenderDevice> device(
        system->CreateDevice(nullptr, 1024, 768, true));
    if (!device) {
        state.SkipWithError("no recording device");
        return;
    }
    {
        renderengine::render::TerrainGrid grid(device.get());
        FillLevel(grid);
        std::int8_t height = 0;
        platform::d3d::RecordingControl* log = platform::d3d::AsRecording(device->GetD3DDevice());
        for (auto _ : state) {
            grid.SetHeight(0, 0, height ^= 1); // marks the grid for a full rebuild
            grid.Render();
            state.PauseTiming();
            log->ClearLog(); // the recording device keeps every call otherwise
            state.ResumeTiming();
        }
    }
    device.reset();
    system.reset();
    platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
}
BENCHMARK(BM_TerrainRebuild128)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
