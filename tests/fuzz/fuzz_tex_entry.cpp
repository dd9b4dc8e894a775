// libFuzzer target: the input describes one 'TEX' entry (its blocks and metadata) and a 'PAL'
// entry, which the texture loader reads through an in-memory asset store on the recording
// device. The store keeps one loaded block per Guid, as the asset manager does, and fills a
// block with 0xDD before freeing it, so a read of a replaced block is seen.
//
// Input: records of a tag byte, a little-endian 16-bit length and that many bytes:
//   tag % 8 = 0 level 0 block (variant 0), 1 the next 'MIP0', 'MIP1' ... variant,
//             2 'SIZE', 3 'MIP', 4 'RDN2', 5 'PAL' metadata, 6 the palette entry's block.
//
// Inputs that ask for a texture over 256 texels a side (in 'SIZE' or a block's header) are
// skipped: the loader builds and filters a texture of the asked size whatever bytes stand behind
// it (a few bytes can ask for 8192 x 8192, seconds of work), and a short run has no time for that.

#include "core/fourcc.h"
#include "core/guid.h"
#include "core/trace.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/d3dx9.h"
#include "platform/d3d/recording_device.h"
#include "render/asset_access.h"
#include "render/texture_cache.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class OneEntryStore final : public renderengine::render::AssetAccess {
public:
    struct Entry {
        std::uint32_t type = 0;
        std::map<std::uint32_t, Bytes> variants;
        std::map<std::uint32_t, Bytes> meta;
    };
    std::map<std::uint32_t, Entry> entries; // by word 0 of the Guid

    const void* Load(const core::Guid& guid, std::uint32_t type, std::uint32_t variant) override {
        auto found = entries.find(guid.w[0]);
        if (found == entries.end() || (type != 0 && type != found->second.type)) {
            return nullptr;
        }
        Loaded& loaded = loaded_[guid.w[0]];
        if (loaded.block && (loaded.variant == variant || variant == 0 || loaded.locks > 0)) {
            return loaded.block.get();
        }
        auto v = found->second.variants.find(variant);
        if (v == found->second.variants.end()) {
            return nullptr;
        }
        Release(loaded);
        const Bytes& data = v->second;
        loaded.size = 36 + data.size();
        loaded.block = std::make_unique<std::uint8_t[]>(loaded.size);
        const std::uint32_t header[9] = {36,
                                         guid.w[0],
                                         guid.w[1],
                                         guid.w[2],
                                         guid.w[3],
                                         found->second.type,
                                         static_cast<std::uint32_t>(data.size()),
                                         variant,
                                         0};
        std::memcpy(loaded.block.get(), header, sizeof(header));
        if (!data.empty()) {
            std::memcpy(loaded.block.get() + 36, data.data(), data.size());
        }
        loaded.variant = variant;
        return loaded.block.get();
    }
    std::uint32_t GetType(const core::Guid& guid) override {
        auto found = entries.find(guid.w[0]);
        return found == entries.end() ? 0 : found->second.type;
    }
    const void* FindMeta(const core::Guid& guid, std::uint32_t id, std::uint32_t* size) override {
        auto found = entries.find(guid.w[0]);
        if (found == entries.end()) {
            return nullptr;
        }
        auto m = found->second.meta.find(id);
        if (m == found->second.meta.end()) {
            return nullptr;
        }
        if (size != nullptr) {
            *size = static_cast<std::uint32_t>(m->second.size());
        }
        return m->second.data();
    }
    void FreeBlock(const void* block) override {
        for (auto& l : loaded_) {
            if (l.second.block.get() == block && l.second.locks == 0) {
                Release(l.second);
            }
        }
    }
    void Free(const core::Guid& guid) override {
        auto found = loaded_.find(guid.w[0]);
        if (found != loaded_.end() && found->second.locks == 0) {
            Release(found->second);
        }
    }
    void LockBlock(const void* block) override {
        for (auto& l : loaded_) {
            if (l.second.block.get() == block) {
                ++l.second.locks;
            }
        }
    }
    void UnlockBlock(const void* block) override {
        for (auto& l : loaded_) {
            if (l.second.block.get() == block && l.second.locks > 0) {
                --l.second.locks;
            }
        }
    }

private:
    struct Loaded {
        std::unique_ptr<std::uint8_t[]> block;
        std::size_t size = 0;
        std::uint32_t variant = 0;
        int locks = 0;
    };
    static void Release(Loaded& l) {
        if (l.block) {
            std::memset(l.block.get(), 0xDD, l.size);
            l.block.reset();
        }
    }
    std::map<std::uint32_t, Loaded> loaded_;
};

IDirect3DDevice9* Device() {
    static IDirect3DDevice9* device = [] {
        core::debug::SetTraceEnabled(false); // refusals are traced; keep the disk out of it
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        IDirect3DDevice9* made = nullptr;
        if (d3d == nullptr || FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &made))) {
            __builtin_trap();
        }
        return made;
    }();
    return device;
}

constexpr std::uint32_t kLargestSide = 256;

std::uint32_t WordAt(const Bytes& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    if (bytes.size() >= offset + 4) {
        std::memcpy(&v, bytes.data() + offset, 4);
    }
    return v;
}

bool AsksForLargeTexture(const OneEntryStore::Entry& tex) {
    for (const auto& [variant, block] : tex.variants) {
        if (WordAt(block, 4) > kLargestSide || WordAt(block, 8) > kLargestSide) {
            return true;
        }
    }
    auto size = tex.meta.find(core::FourCC("SIZE"));
    return size != tex.meta.end() &&
           (WordAt(size->second, 0) > kLargestSide || WordAt(size->second, 4) > kLargestSide);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IDirect3DDevice9* device = Device();
    OneEntryStore store;
    core::Guid texture;
    texture.w[0] = 1;
    OneEntryStore::Entry& tex = store.entries[1];
    tex.type = core::FourCC("TEX");
    std::uint32_t nextMip = 0;
    for (std::size_t at = 0; size - at >= 3;) {
        const std::uint8_t tag = data[at] % 8;
        const std::size_t length = std::min<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        const Bytes bytes(data + at + 3, data + at + 3 + length);
        at += 3 + length;
        switch (tag) {
        case 0:
            tex.variants[0] = bytes;
            break;
        case 1:
            tex.variants[core::FourCC("MIP0") + nextMip++] = bytes;
            break;
        case 2:
            tex.meta[core::FourCC("SIZE")] = bytes;
            break;
        case 3:
            tex.meta[core::FourCC("MIP")] = bytes;
            break;
        case 4:
            tex.meta[core::FourCC("RDN2")] = bytes;
            break;
        case 5:
            tex.meta[core::FourCC("PAL")] = bytes;
            break;
        case 6:
            store.entries[2].type = core::FourCC("PAL");
            store.entries[2].variants[0] = bytes;
            break;
        default:
            break;
        }
    }
    if (AsksForLargeTexture(tex)) {
        return 0;
    }
    renderengine::render::SetAssetAccess(&store);
    std::int32_t paletteNumber = -1;
    if (IDirect3DTexture9* made =
            renderengine::render::LoadTextureFromAsset(device, texture, &paletteNumber)) {
        made->Release();
    }
    renderengine::render::ClearTextureCache();
    renderengine::render::SetAssetAccess(nullptr);
    if (platform::d3d::RecordingControl* control = platform::d3d::AsRecording(device)) {
        control->ClearLog();
    }
    return 0;
}
