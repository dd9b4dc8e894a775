// libFuzzer target: the input is an archive file. It is opened by the asset manager, every
// entry and variant is loaded, metadata and names are looked up, and the input is also fed to
// the blob unpacker directly; the LZ encoder must round-trip the input. Any crash, sanitizer report or
// runaway allocation is a finding.

#include "core/asset_final.h"
#include "core/lz_unpack.h"
#include "fuzz_scratch.h"
#include "tools/lib/lz_pack.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void ExerciseManager(const std::string& path) {
    core::CAssetAST assets;
    assets.Open(nullptr, path.c_str(), 0, 0, 0);
    int started = 0;
    core::Guid guid;
    std::vector<core::Guid> all;
    while (assets.Enumerate(&started, &guid, 0) && all.size() < 256) {
        all.push_back(guid);
    }
    for (const core::Guid& g : all) {
        std::uint32_t size = 0;
        assets.FindMeta(g, core::FourCC("INFO"), &size);
        assets.FindMeta(g, 0x10, &size);
        assets.GetName(g);
        if (core::AssetBlock* block = assets.Load(g, 0)) {
            volatile std::uint8_t sink = block->dataSize > 0 ? block->Data()[block->dataSize - 1] : 0;
            (void)sink;
        }
        for (std::uint32_t variant : assets.GetVariants(g)) {
            assets.LoadVariant(g, 0, variant);
        }
        assets.Free(g);
    }
    core::Guid found;
    assets.FindByName("", &found);
    assets.FindByName("menu.xml#", &found);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A private folder, so the archive search lists one file only.
    static const std::string path = fuzzscratch::ScratchFile("input.ast");
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        ExerciseManager(path);
    }
    std::vector<std::uint8_t> out(4096);
    core::AssetUnpackLz(data, size, out.data(), out.size());
    // The encoder must give back every input exactly.
    const std::vector<std::uint8_t> blob = tools::PackBlob(data, size, tools::AstPacking::Lz);
    std::vector<std::uint8_t> back(size);
    if (core::AssetUnpackLz(blob.data(), blob.size(), back.data(), back.size()) !=
            static_cast<std::int64_t>(size) ||
        (size > 0 && std::memcmp(back.data(), data, size) != 0)) {
        __builtin_trap();
    }
    return 0;
}
