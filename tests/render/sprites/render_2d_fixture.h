#pragma once
// Shared set-up of the 2D drawing tests: a device on the recording backend (or on OpenGL when a
// display is there), an in-memory asset store, and helpers to read recorded vertices and to
// save frames.

#include "core/fourcc.h"
#include "core/guid.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/d3dx9_2d.h"
#include "platform/d3d/recording_device.h"
#include "render/asset_access.h"
#include "render/render_device.h"
#include "render/render_system.h"
#include "render/texture_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kbtest {

inline core::Guid MakeGuid(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0, std::uint32_t d = 0) {
    core::Guid g;
    g.w[0] = a;
    g.w[1] = b;
    g.w[2] = c;
    g.w[3] = d;
    return g;
}

// Asset blocks held in memory: a 36-byte header and the data.
class MemoryAssets : public renderengine::render::AssetAccess {
public:
    void Add(const core::Guid& guid, std::uint32_t type, const std::vector<std::uint8_t>& data) {
        Entry entry;
        entry.type = type;
        entry.block.assign(36 + data.size(), 0);
        const std::uint32_t header[3] = {36, 0, 0};
        std::memcpy(entry.block.data(), &header[0], 4);
        std::memcpy(entry.block.data() + 4, guid.w, 16);
        std::memcpy(entry.block.data() + 20, &type, 4);
        const auto size = static_cast<std::uint32_t>(data.size());
        std::memcpy(entry.block.data() + 24, &size, 4);
        std::memcpy(entry.block.data() + 36, data.data(), data.size());
        entries_[guid] = std::move(entry);
    }
    // A 'TEX' entry of 0xAARRGGBB pixels, rows top first.
    void AddTexture(const core::Guid& guid, std::uint32_t width, std::uint32_t height,
                    const std::vector<std::uint32_t>& pixels) {
        std::vector<std::uint8_t> data(20 + pixels.size() * 4);
        const std::uint32_t fields[5] = {D3DFMT_A8R8G8B8, width, height, 0, 20};
        std::memcpy(data.data(), fields, 20);
        std::memcpy(data.data() + 20, pixels.data(), pixels.size() * 4);
        Add(guid, core::FourCC("TEX"), data);
    }

    const void* Load(const core::Guid& guid, std::uint32_t type, std::uint32_t variant) override {
        auto it = entries_.find(guid);
        if (it == entries_.end() || (type != 0 && type != it->second.type) || variant != 0) {
            return nullptr;
        }
        ++loads;
        return it->second.block.data();
    }
    std::uint32_t GetType(const core::Guid& guid) override {
        auto it = entries_.find(guid);
        return it == entries_.end() ? 0 : it->second.type;
    }
    const void* FindMeta(const core::Guid& guid, std::uint32_t id, std::uint32_t* size) override {
        // Single-level textures keep the tests' uploads simple.
        static const std::uint32_t kOneLevel = 0;
        if (entries_.count(guid) != 0 && id == core::FourCC("MIP")) {
            if (size != nullptr) {
                *size = 4;
            }
            return &kOneLevel;
        }
        return nullptr;
    }
    void FreeBlock(const void*) override { ++frees; }
    void Free(const core::Guid&) override { ++frees; }
    void LockBlock(const void*) override {}
    void UnlockBlock(const void*) override {}

    int loads = 0;
    int frees = 0;

private:
    struct Entry {
        std::uint32_t type = 0;
        std::vector<std::uint8_t> block;
    };
    std::map<core::Guid, Entry, core::GuidLessFn> entries_;
};

// A render system and device on one backend, with the memory asset store installed.
class DeviceFixture : public ::testing::Test {
protected:
    void StartDevice(platform::d3d::Backend backend, std::uint32_t width = 320, std::uint32_t height = 240) {
        platform::d3d::ResetRecordingConfig();
        platform::d3d::SetBackend(backend);
        renderengine::render::SetAssetAccess(&assets);
        system = std::make_unique<renderengine::render::RenderSystem>();
        device.reset(system->CreateDevice(nullptr, width, height, true));
        ASSERT_NE(device, nullptr);
        d3d = device->GetD3DDevice();
        recording = platform::d3d::AsRecording(d3d);
    }
    void TearDown() override {
        renderengine::render::ClearTextureCache();
        device.reset();
        system.reset();
        renderengine::render::SetAssetAccess(nullptr);
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
        platform::d3d::ResetRecordingConfig();
    }

    MemoryAssets assets;
    std::unique_ptr<renderengine::render::RenderSystem> system;
    std::unique_ptr<renderengine::render::RenderDevice> device;
    IDirect3DDevice9* d3d = nullptr;
    platform::d3d::RecordingControl* recording = nullptr;
};

class RecordingFixture : public DeviceFixture {
protected:
    void SetUp() override { StartDevice(platform::d3d::Backend::Recording); }
};

// Tests that read pixels need an X display; without one they are skipped.
class PixelFixture : public DeviceFixture {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == 0) {
            GTEST_SKIP() << "no X display";
        }
        // Mesa's software rasteriser then draws on the calling thread: worker threads still
        // running at exit upset the leak checker of the sanitizer build.
        setenv("LP_NUM_THREADS", "0", 0);
        StartDevice(platform::d3d::Backend::OpenGL);
    }
    void BeginFrame(D3DCOLOR clear) {
        D3DVIEWPORT9 viewport{0, 0, device->GetWidth(), device->GetHeight(), 0.0f, 1.0f};
        d3d->SetViewport(&viewport);
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
        d3d->BeginScene();
    }
    // Ends the scene, reads the back buffer and saves it as a PNG in the build folder.
    void EndFrame(const std::string& name) {
        d3d->EndScene();
        ASSERT_TRUE(platform::d3d::ReadBackBuffer(d3d, pixels, width, height));
        std::filesystem::create_directories("frames");
        platform::d3d::SavePng(("frames/" + name + ".png").c_str(), pixels.data(), width, height);
    }
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
    }

    std::vector<std::uint32_t> pixels;
    UINT width = 0;
    UINT height = 0;
};

// The vertices of a recorded draw as structs of the given layout.
template <typename Vertex> std::vector<Vertex> RecordedVertices(const platform::d3d::DrawRecord& draw) {
    std::vector<Vertex> out(draw.vertices.size() / sizeof(Vertex));
    std::memcpy(static_cast<void*>(out.data()), draw.vertices.data(), out.size() * sizeof(Vertex));
    return out;
}

} // namespace kbtest
