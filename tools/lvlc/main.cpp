// lvlc: the level compiler. Compiles a Tiled map into the game's level file, or prints what the
// game's own reader reads from a level file.
//
//   lvlc MAP.tmx OUT.lvl [--types objecttypes.xml]
//   lvlc --info FILE.lvl
//
// Exit code 0 on success, 1 with "lvlc: FILE[:LINE]: reason" on standard error for a bad map or
// a level file the game refuses, 2 on a usage error. The map conventions are in tmx_compiler.h
// and the README.

#include "game/level_file.h"
#include "tools/lvlc/tmx_compiler.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: lvlc MAP.tmx OUT.lvl [--types objecttypes.xml]\n"
               "       lvlc --info FILE.lvl\n",
               stderr);
    return 2;
}

int Info(const std::string& path) {
    LevelFile file;
    std::string error;
    if (!ReadLevelFile(path, file, error)) {
        std::fprintf(stderr, "lvlc: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    std::fputs(tools::lvlc::FormatLevelInfo(file).c_str(), stdout);
    return 0;
}

int Compile(const std::string& mapPath, const std::string& outPath, const std::string& typesPath) {
    LevelFile file;
    std::string error;
    if (!tools::lvlc::CompileTmx(mapPath, typesPath, file, error)) {
        std::fprintf(stderr, "lvlc: %s\n", error.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> bytes = WriteLevelFile(file);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "lvlc: %s: can't be written\n", outPath.c_str());
        std::remove(outPath.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--info") {
        return Info(argv[2]);
    }
    if (argc == 3) {
        return Compile(argv[1], argv[2], "");
    }
    if (argc == 5 && std::string(argv[3]) == "--types") {
        return Compile(argv[1], argv[2], argv[4]);
    }
    return Usage();
}
