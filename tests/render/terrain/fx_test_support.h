#pragma once
// Shared set-up of the effect tests: a device on the recording backend, an in-memory asset
// store, and effects compiled from text with the effect compiler.

#include "render/asset_access.h"
#include "render/render_device.h"
#include "render/render_system.h"

#include "platform/d3d/recording_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fxtest {

// Asset blocks held in memory: a 36-byte header and the data, by Guid.
class MemoryAssets : public renderengine::render::AssetAccess {
public:
    void Add(const core::Guid& guid, std::uint32_t type, const std::vector<std::uint8_t>& data);
    const void* Load(const core::Guid& guid, std::uint32_t type, std::uint32_t variant) override;
    std::uint32_t GetType(const core::Guid& guid) override;
    const void* FindMeta(const core::Guid&, std::uint32_t, std::uint32_t*) override { return nullptr; }
    void FreeBlock(const void*) override {}
    void Free(const core::Guid&) override {}
    void LockBlock(const void*) override {}
    void UnlockBlock(const void*) override {}

private:
    std::map<core::Guid, std::vector<std::uint32_t>, core::GuidLessFn> blocks_;
};

// The data of a 'PART' entry compiled from text; fails the test on a compile error.
std::vector<std::uint8_t> CompileEffect(const std::string& text);

core::Guid MakeGuid(std::uint32_t word0);

// A device of the given backend with the memory asset store installed.
class DeviceTest : public ::testing::Test {
protected:
    void OpenDevice(bool recording, std::uint32_t width, std::uint32_t height);
    void TearDown() override;

    MemoryAssets assets;
    std::unique_ptr<renderengine::render::RenderSystem> system;
    renderengine::render::RenderDevice* device = nullptr;
    IDirect3DDevice9* d3d = nullptr;
    platform::d3d::RecordingControl* recording = nullptr;
};

class RecordingDeviceTest : public DeviceTest {
protected:
    void SetUp() override { OpenDevice(true, 640, 480); }
};

// Draws of DrawIndexedPrimitive in the recording log.
std::vector<const platform::d3d::DrawRecord*> IndexedDraws(const platform::d3d::RecordingControl& control);

} // namespace fxtest
