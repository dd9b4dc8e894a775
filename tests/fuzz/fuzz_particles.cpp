// libFuzzer target: particle effects from their source to the screen. The input is compiled by
// partc; when partc refuses it (it must say why), the input's bytes themselves are taken as the
// data of a 'PART' entry, as the game would find it in an archive. The entry is then read by the
// render engine, an effect of it placed, run for a few frames of varied length and drawn on the
// recording device, emitted particles and all. Any crash, sanitizer report or runaway allocation
// is a finding.
//
// An entry whose mode is outside 0..2 is skipped: drawing one is fatal by design.

#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/recording_device.h"
#include "render/asset_access.h"
#include "render/particle_effect.h"
#include "render/particle_system.h"
#include "render/render_device.h"
#include "render/render_system.h"
#include "render/texture_cache.h"
#include "tools/partc/part_compiler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace renderengine::render;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// One 'PART' entry, in a block laid out as the asset manager lends it.
class OneEntry final : public AssetAccess {
public:
    core::Guid guid;
    std::vector<std::uint32_t> block; // 36-byte header, then the data (word-aligned, as loaded)

    const void* Load(const core::Guid& g, std::uint32_t type, std::uint32_t) override {
        return g == guid && (type == 0 || type == kPartAssetType) ? block.data() : nullptr;
    }
    std::uint32_t GetType(const core::Guid& g) override { return g == guid ? kPartAssetType : 0; }
    const void* FindMeta(const core::Guid&, std::uint32_t, std::uint32_t*) override { return nullptr; }
    void FreeBlock(const void*) override {}
    void Free(const core::Guid&) override {}
    void LockBlock(const void*) override {}
    void UnlockBlock(const void*) override {}

    void Set(const std::vector<std::uint8_t>& data) {
        block.assign(9 + (data.size() + 3) / 4, 0);
        const std::uint32_t header[9] = {36,
                                         guid.w[0],
                                         guid.w[1],
                                         guid.w[2],
                                         guid.w[3],
                                         kPartAssetType,
                                         static_cast<std::uint32_t>(data.size()),
                                         0,
                                         0};
        std::memcpy(block.data(), header, sizeof header);
        if (!data.empty()) {
            std::memcpy(block.data() + 9, data.data(), data.size());
        }
    }
};

struct World {
    World() {
        SetAssetAccess(&entry);
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        system = std::make_unique<RenderSystem>();
        device = system->CreateDevice(nullptr, 320, 240, true);
        Check(device != nullptr);
        entry.guid.w[0] = 0x9A57;
    }
    OneEntry entry;
    std::unique_ptr<RenderSystem> system;
    RenderDevice* device = nullptr;
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    std::vector<std::uint8_t> part;
    std::string error;
    if (!tools::partc::CompilePartText(std::string_view(reinterpret_cast<const char*>(data), size), part,
                                       error)) {
        Check(!error.empty());
        part.assign(data, data + size);
    }
    world.entry.Set(part);
    PartEntryView view;
    if (!ParsePartEntry(BlockData(world.entry.block.data()), part.size(), view)) {
        return 0;
    }
    for (int i = 0; i < view.count; ++i) {
        if ((view.descs[i].flags & kParticleModeMask) > 2) {
            return 0;
        }
    }
    {
        ParticleEffect effect(world.device);
        effect.assetGuid = world.entry.guid;
        effect.instances = CreateParticleEffect(world.device->GetParticleSystem(), world.device,
                                                world.entry.guid, (data[0] & 1) != 0, 1.5f);
        effect.transform.m[3][0] = 100.0f;
        const double steps[] = {0.0, 0.016, 0.1, 1.0, 0.05, 3.0, 0.016, 0.25};
        for (double dt : steps) {
            effect.Update(dt);
            effect.Render();
            QueueParticleEffect(&effect);
            RenderQueuedParticleEffects(world.device);
        }
        effect.Reset();
        effect.Update(0.5);
        effect.Render();
    }
    world.device->GetParticleSystem()->Clear();
    ClearTextureCache();
    if (auto* recording = platform::d3d::AsRecording(world.device->GetD3DDevice())) {
        recording->ClearLog();
    }
    return 0;
}
