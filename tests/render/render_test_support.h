#pragma once
// Shared pieces of the render engine's tests: a recording device, an in-memory asset store with
// the asset manager's one-block-per-Guid rule, and a capture of "#err" trace lines.

#include <gtest/gtest.h>

#include "core/fourcc.h"
#include "core/guid.h"
#include "core/trace.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/recording_device.h"
#include "render/asset_access.h"
#include "render/texture_cache.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace rtest {

inline core::Guid MakeGuid(std::uint32_t w0) {
    core::Guid g;
    g.w[0] = w0;
    g.w[3] = 0x7E57;
    return g;
}

// Entries by Guid with variants and metadata. As the real manager, it keeps one loaded block per
// Guid: loading another variant of an unlocked Guid frees the block loaded before (its bytes are
// overwritten first, so a reader of a freed block sees garbage and the sanitizer sees the free).
class FakeAssets final : public renderengine::render::AssetAccess {
public:
    struct Entry {
        std::uint32_t type = 0;
        std::map<std::uint32_t, std::vector<std::uint8_t>> variants; // variant id -> data
        std::map<std::uint32_t, std::vector<std::uint8_t>> meta;
    };

    std::map<std::uint32_t, Entry> entries; // by word 0 of the Guid
    int loads = 0;

    Entry& Add(const core::Guid& guid, std::uint32_t type) {
        Entry& e = entries[guid.w[0]];
        e.type = type;
        return e;
    }

    const void* Load(const core::Guid& guid, std::uint32_t type, std::uint32_t variant) override {
        ++loads;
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
        const std::vector<std::uint8_t>& data = v->second;
        loaded.block = std::make_unique<std::uint8_t[]>(36 + data.size());
        std::uint8_t* b = loaded.block.get();
        const std::uint32_t header[9] = {36,
                                         guid.w[0],
                                         guid.w[1],
                                         guid.w[2],
                                         guid.w[3],
                                         found->second.type,
                                         static_cast<std::uint32_t>(data.size()),
                                         variant,
                                         0};
        std::memcpy(b, header, sizeof(header));
        if (!data.empty()) {
            std::memcpy(b + 36, data.data(), data.size());
        }
        loaded.variant = variant;
        loaded.size = 36 + data.size();
        return b;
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
        if (size) {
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

// 'TEX' entry data: format, width, height, an unread word, offset 20, then the pixels.
inline std::vector<std::uint8_t> TexData(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                         const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> out(20);
    const std::uint32_t words[5] = {format, width, height, 0, 20};
    std::memcpy(out.data(), words, sizeof(words));
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

inline std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> out(words.size() * 4);
    std::size_t i = 0;
    for (std::uint32_t w : words) {
        std::memcpy(out.data() + 4 * i++, &w, 4);
    }
    return out;
}

// Runs the test in a private folder so that trace files of parallel tests do not meet, and
// switches "#err" on into channel 0 ("trace.log").
class TraceCapture {
public:
    TraceCapture() {
        char path[] = "/tmp/kb-render-XXXXXX";
        dir_ = mkdtemp(path) ? path : "";
        char cwd[4096];
        old_ = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
        if (!dir_.empty() && chdir(dir_.c_str()) != 0) {
            dir_.clear();
        }
        core::debug::ClearTracePatterns();
        core::debug::SetTraceEnabled(true);
    }
    ~TraceCapture() {
        core::debug::CloseTraceOutputs();
        if (chdir(old_.c_str()) != 0) {
            return;
        }
        if (!dir_.empty()) {
            std::remove((dir_ + "/trace.log").c_str());
            rmdir(dir_.c_str());
        }
    }
    std::string Text() const {
        core::debug::CloseTraceOutputs();
        std::ifstream in("trace.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int Count(const std::string& needle) const {
        const std::string text = Text();
        int n = 0;
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
            ++n;
        }
        return n;
    }

private:
    std::string dir_;
    std::string old_;
};

// Recording backend, default setup, the fake asset store and an empty texture cache for each test.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        platform::d3d::ResetRecordingConfig();
        renderengine::render::SetAssetAccess(&assets);
        renderengine::render::ClearTextureCache();
    }
    void TearDown() override {
        renderengine::render::ClearTextureCache();
        renderengine::render::SetAssetAccess(nullptr);
        platform::d3d::ResetRecordingConfig();
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
    }
    FakeAssets assets;
};

} // namespace rtest
