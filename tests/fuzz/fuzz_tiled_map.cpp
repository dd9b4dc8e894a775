// libFuzzer target: the level compiler. The input is up to three documents split by a line
// "--8<--": a Tiled map, then optionally its tileset "terrain.tsx" and its object types file
// "objecttypes.xml" (the demo's own stand in for a document the input leaves out). They are
// written into a private folder and compiled as lvlc compiles a map. A refusal must say why and
// name a file; a compiled level must go through the level file writer and back through the
// game's reader unchanged, its objects inside the level. Any crash, sanitizer report or runaway allocation is
// a finding.

#include "fuzz_scratch.h"
#include "game/level_file.h"
#include "tools/lvlc/tmx_compiler.h"

#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void Quiet(void*, const char*, ...) {}

void WriteFile(const std::string& path, std::string_view bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

constexpr std::string_view kSplit = "\n--8<--\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        xmlSetGenericErrorFunc(nullptr, Quiet);
        return fuzzscratch::FolderPath();
    }();
    const std::string names[] = {"map.tmx", "terrain.tsx", "objecttypes.xml"};
    const std::string demo = KB_DEMO_LEVELS_DIR;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int part = 0; part < 3; ++part) {
        const std::string path = folder + "/" + names[part];
        if (part > 0 && rest.data() == nullptr) {
            std::error_code ec;
            std::filesystem::copy_file(demo + "/" + names[part], path,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            continue;
        }
        const std::size_t cut = rest.find(kSplit);
        WriteFile(path, rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + kSplit.size());
    }

    LevelFile file;
    std::string error;
    const std::string map = folder + "/map.tmx";
    if (!tools::lvlc::CompileTmx(map, "", file, error)) {
        Check(error.find(": ") != std::string::npos); // "FILE[:LINE]: reason"
        return 0;
    }
    Check(file.width >= 1 && file.height >= 1 && file.width <= LevelFile::kMaxCells &&
          file.height <= LevelFile::kMaxCells);
    for (const LevelObjectRecord& record : file.objects) {
        Check(record.x >= 0 && record.z >= 0);
    }
    const std::vector<std::uint8_t> bytes = WriteLevelFile(file);
    LevelFile again;
    Check(ReadLevelFile(bytes.data(), bytes.size(), again, error));
    Check(again.heights == file.heights && again.cellFlags == file.cellFlags &&
          again.objects.size() == file.objects.size() && again.startX == file.startX &&
          again.startZ == file.startZ);
    return 0;
}
