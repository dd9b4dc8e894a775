/*
 * Backs the effect tests with an in-memory asset store, effect compilation from text, test guids
 * and device set-up and tear-down. MemoryAssets keeps each asset as a vector of 32-bit words: a
 * nine-word header (36, the four guid words, the type, the data length and two zeros), then the
 * data padded to whole words, and Load hands out a pointer to that block. DeviceTest::OpenDevice
 * installs the store, selects the backend and creates the device, and TearDown undoes these steps
 * so the next test starts from the same state.
 */
#include "fx_test_support.h"

#include "platform/d3d/d3d_backend.h"
#include "render/particle_effect.h"
#include "render/terrain_grid.h"
#include "render/texture_cache.h"
#include "tools/partc/part_compiler.h"

#include <cstring>

namespace fxtest {

// Adding a guid that is already present overwrites its block in place, because operator[] returns
// the existing vector. Blocks of other guids keep their addresses, since std::map nodes do not
// move.
void MemoryAssets::Add(const core::Guid& guid, std::uint32_t type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint32_t>& block = blocks_[guid];
    // The data length is rounded up to whole words. For example, 5 bytes give 9 + 2 = 11 words,
    // and the last three bytes stay zero.
    block.assign(9 + (data.size() + 3) / 4, 0);
    const std::uint32_t header[9] = {
        36, guid.w[0], guid.w[1], guid.w[2], guid.w[3], type, static_cast<std::uint32_t>(data.size()), 0, 0};
    std::memcpy(block.data(), header, sizeof header);
    if (!data.empty()) {
        std::memcpy(block.data() + 9, data.data(), data.size());
    }
}

const void* MemoryAssets::Load(const core::Guid& guid, std::uint32_t type, std::uint32_t) {
    auto it = blocks_.find(guid);
    // A requested type of 0 matches any stored type. Word 5 of the block is the type written into
    // the header.
    if (it == blocks_.end() || (type != 0 && it->second[5] != type)) {
        return nullptr;
    }
    return it->second.data();
}

std::uint32_t MemoryAssets::GetType(const core::Guid& guid) {
    auto it = blocks_.find(guid);
    // An unknown guid reports type 0.
    return it == blocks_.end() ? 0 : it->second[5];
}

std::vector<std::uint8_t> CompileEffect(const std::string& text) {
    std::vector<std::uint8_t> data;
    std::string error;
    // A failed compile is recorded as a test failure, but the function still returns the data as
    // the compiler left it.
    EXPECT_TRUE(tools::partc::CompilePartText(text, data, error)) << error;
    return data;
}

core::Guid MakeGuid(std::uint32_t word0) {
    core::Guid guid;
    guid.w[0] = word0;
    // Only word 0 tells test guids apart; word 3 is the same for all of them.
    guid.w[3] = 0x7E57;
    return guid;
}

void DeviceTest::OpenDevice(bool recordingBackend, std::uint32_t width, std::uint32_t height) {
    // The store is installed and the backend chosen before CreateDevice, so the device is made on
    // that backend.
    renderengine::render::SetAssetAccess(&assets);
    platform::d3d::SetBackend(recordingBackend ? platform::d3d::Backend::Recording
                                               : platform::d3d::Backend::OpenGL);
    system = std::make_unique<renderengine::render::RenderSystem>();
    device = system->CreateDevice(nullptr, width, height, true);
    ASSERT_NE(device, nullptr);
    d3d = device->GetD3DDevice();
    // Only the recording tests read `recording`.
    recording = platform::d3d::AsRecording(d3d);
}

void DeviceTest::TearDown() {
    // The particle queue and the texture cache are emptied before the device is deleted.
    renderengine::render::ClearParticleQueue();
    renderengine::render::ClearTextureCache();
    delete device;
    device = nullptr;
    system.reset();
    // The default OpenGL backend is restored and the store is removed, so no later test sees this
    // test's assets.
    platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
    renderengine::render::SetAssetAccess(nullptr);
}

// The returned pointers refer to records held inside `control`.
std::vector<const platform::d3d::DrawRecord*> IndexedDraws(const platform::d3d::RecordingControl& control) {
    std::vector<const platform::d3d::DrawRecord*> draws;
    for (const platform::d3d::DrawRecord& draw : control.Draws()) {
        if (draw.kind == platform::d3d::DrawRecord::IndexedPrimitive) {
            draws.push_back(&draw);
        }
    }
    return draws;
}

} // namespace fxtest
