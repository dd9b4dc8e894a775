// The time to load a level from its file: the file read, the terrain, the object database of the
// demo objects.xml, the level grid, the walls and the objects (sprites, renderers and effects),
// then the first frame's wall batch build. Levels of 64 x 64 and 256 x 256 cells, with walls
// round the edge and in broken rows, and a deko object on every 20th cell; the cost should grow
// with the cells (the counters give it per cell).

#include "game/level.h"
#include "game/level_file.h"
#include "game/objects/wall_batch.h"
#include "platform/d3d/d3d_backend.h"
#include "render/render_device.h"
#include "render/render_system.h"
#include "render/texture_cache.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Deko kinds of the demo objects.xml placed in turn.
constexpr std::uint8_t kKinds[] = {1, 2, 3, 4, 5, 9, 10, 11, 13, 14, 15, 16, 18, 19, 20, 21, 22, 24, 33};

LevelFile MakeLevel(std::int16_t size) {
    LevelFile file = MakeFlatLevelFile(size, size);
    std::size_t kind = 0;
    for (int z = 0; z < size; ++z) {
        for (int x = 0; x < size; ++x) {
            // A cell is a wall if it lies on the outer border, or if it is in a row where z % 8 ==
            // 4, except the columns where x % 6 == 0. For example, in row z = 4, cells x = 5 and x
            // = 7 are walls and x = 6 is a gap.
            const bool edge = x == 0 || z == 0 || x == size - 1 || z == size - 1;
            const bool row = z % 8 == 4 && x % 6 != 0;
            LevelObjectRecord record;
            // Objects sit at cell centres in world units of 32 per cell, so cell 3 becomes 3 * 32
            // + 16 = 112. At 256 cells the largest value is 8176, which still fits in int16.
            record.x = static_cast<std::int16_t>(x * 32 + 16);
            record.z = static_cast<std::int16_t>(z * 32 + 16);
            if (edge || row) {
                record.type = 23;
                record.variant = static_cast<std::uint8_t>((x + z) % 16);
            } else if ((x * 7 + z * 3) % 20 == 0) {
                // The counter runs across all cells, so deko kinds repeat in placement order
                // rather than by position.
                record.type = kKinds[kind++ % std::size(kKinds)];
            } else {
                continue;
            }
            // Heights use a row stride of size + 1 and get a value from 0 to 4. Only cells that
            // hold an object get a height.
            file.heights[static_cast<std::size_t>(z * (size + 1) + x)] =
                static_cast<std::int8_t>((x + z) % 5);
            file.objects.push_back(record);
        }
    }
    // The header count is set from the vector once the loop is done, so the two always agree.
    file.objectCount = static_cast<std::int32_t>(file.objects.size());
    return file;
}

// Shared fixture that writes the 64 and 256 levels into a per-process temporary directory, with
// levels/ beside a copy of objects.xml. It moves the working directory there and sets up a
// recording render device. The destructor undoes all of this.
class LevelFiles {
public:
    LevelFiles() {
        // The process id in the directory name keeps runs that happen at the same time apart.
        dir_ = std::filesystem::temp_directory_path() / ("kb-bench-level-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "levels");
        std::filesystem::copy_file(KB_OBJECTS_XML, dir_ / "objects.xml");
        for (std::int16_t size : {64, 256}) {
            const LevelFile file = MakeLevel(size);
            objects_[size] = file.objects.size();
            const std::vector<std::uint8_t> bytes = WriteLevelFile(file);
            std::ofstream out(dir_ / "levels" / ("Bench" + std::to_string(size) + ".lvl"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        // The backend has to be chosen before the RenderSystem and device are created.
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        system_ = std::make_unique<renderengine::render::RenderSystem>();
        device = system_->CreateDevice(nullptr, 1024, 768, true);
        record.groundTex.push_back(core::Guid{{1, 2, 3, 4}});
        record.wall = core::Guid{{5, 6, 7, 8}};
    }
    // The texture cache is cleared before the device is deleted. The working directory is restored
    // before the temporary directory is removed, and the error_code overload stops that removal
    // from throwing inside a destructor.
    ~LevelFiles() {
        renderengine::render::ClearTextureCache();
        delete device;
        system_.reset();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // operator[] adds a zero entry for a size that was never written.
    std::size_t Objects(int size) { return objects_[size]; }

    renderengine::render::RenderDevice* device = nullptr;
    LevelRecord record;

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
    std::unique_ptr<renderengine::render::RenderSystem> system_;
    std::map<int, std::size_t> objects_;
};

// A function-local static is built on the first benchmark call, so both sizes share one directory
// and one device.
LevelFiles& Files() {
    static LevelFiles files;
    return files;
}

void BM_LoadLevel(benchmark::State& state) {
    const auto size = static_cast<int>(state.range(0));
    LevelFiles& files = Files();
    const std::string name = "Bench" + std::to_string(size);
    for (auto _ : state) {
        // Only the load and the wall batch build are timed. Destroying the level is excluded by
        // the pause.
        std::unique_ptr<Level> level(Level::Load(name, &files.record, files.device));
        if (!level) {
            state.SkipWithError("the level did not load");
            return;
        }
        game::ingame::objects::BuildWallBatch(files.device);
        benchmark::DoNotOptimize(level->objects.data());
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(size * size);
    state.counters["objects"] = static_cast<double>(files.Objects(size));
    // kIsIterationInvariantRate together with kInvert turns this into time per 1000 cells. At 256
    // cells per side that is 65.536 units, so a 6.5536 ms load reads as 0.1 ms.
    state.counters["us_per_1k_cells"] =
        benchmark::Counter(static_cast<double>(size * size) / 1000.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadLevel)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
