// Refusal times of the readers of outside bytes, each on the input that once stalled or crashed
// it: every damaged image of the decoder tests, an archive whose directory count (0xFFFFFFFF)
// cannot fit its sparse 1 GiB file, a document whose entity reference leads into the DTD; and the
// wildcard matcher on 12 "*a" pairs against 40 characters. Each should take microseconds to
// milliseconds, never seconds.

#include "core/asset_final.h"
#include "core/asset_format.h"
#include "core/trace.h"
#include "core/wildcard.h"
#include "core/xml_node.h"
#include "platform/d3d/d3d_backend.h"
#include "test_images.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void BM_RefuseImage(benchmark::State& state) {
    static const std::vector<imagetest::DamagedImage> images = imagetest::DamagedImages();
    const imagetest::DamagedImage& image = images[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(image.name);
    for (auto _ : state) {
        std::vector<std::uint32_t> pixels;
        UINT width = 0, height = 0;
        bool hasAlpha = false;
        std::string error;
        const bool ok = platform::d3d::LoadImageMemory(image.bytes.data(), image.bytes.size(), pixels, width,
                                                       height, hasAlpha, &error);
        benchmark::DoNotOptimize(ok);
        if (ok) {
            state.SkipWithError("a damaged image was read");
            break;
        }
    }
}
BENCHMARK(BM_RefuseImage)
    ->DenseRange(0, static_cast<int>(imagetest::DamagedImages().size()) - 1)
    ->Unit(benchmark::kMicrosecond);

void BM_OpenArchiveWithHugeCount(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kb-bench-readers";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "huge.ast";
    {
        // Magic, version 0x10300, then four words: order, two more, and the entry count.
        unsigned char head[28] = {};
        std::memcpy(head, core::kAstMagic, 8);
        const std::uint32_t words[5] = {core::kAstVersion3, 0, 0, 0, 0xFFFFFFFFu};
        std::memcpy(head + 8, words, sizeof(words));
        std::FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(head, 1, sizeof(head), f);
        std::fclose(f);
        std::filesystem::resize_file(file, std::uintmax_t{1} << 30);
    }
    core::debug::SetTraceEnabled(false);
    for (auto _ : state) {
        core::CAssetAST assets;
        assets.Open(nullptr, file.c_str(), 0, 0, 0);
        benchmark::DoNotOptimize(assets.ArchiveCount());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenArchiveWithHugeCount)->Unit(benchmark::kMicrosecond);

void BM_WalkDtdDocument(benchmark::State& state) {
    const std::string text = R"(<!DOCTYPE m [<!ENTITY e "x"><!ATTLIST m a CDATA "d">]><m>&e;</m>)";
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "bench.xml", nullptr, 0);
        std::size_t seen = 0;
        for (core::XmlNodeRef n = core::XmlNodeRef(xmlDocGetRootElement(doc)).GetFirstChild(); !n.IsNull();
             n = n.GetNext()) {
            seen += std::string(n.GetText()).size();
        }
        benchmark::DoNotOptimize(seen);
        xmlFreeDoc(doc);
    }
}
BENCHMARK(BM_WalkDtdDocument)->Unit(benchmark::kMicrosecond);

void BM_WildcardManyStars(benchmark::State& state) {
    const std::string name(40, 'a');
    std::string pattern;
    for (int i = 0; i < 12; ++i) {
        pattern += "*a";
    }
    pattern += "b";
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::debug::WildcardMatch(name.c_str(), name.size(), pattern.c_str()));
    }
}
BENCHMARK(BM_WildcardManyStars)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
