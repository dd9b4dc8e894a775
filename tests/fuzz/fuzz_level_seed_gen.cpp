// Writes the seed corpus of the level file fuzzer with the shared writer: small levels with every
// record type and extra block form, and damaged copies (cut short, oversized counts).
//
//   fuzz_level_seed_gen CORPUS_DIR

#include "game/level_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// False with a message if the file cannot be opened. False if any byte or the close fails. The
// file is closed either way.
bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "fuzz_level_seed_gen: can't write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Every record gets kind "Seed" along with the given type, position, variant and shape.
LevelObjectRecord Record(std::uint8_t type, std::int16_t x, std::int16_t z, std::uint8_t variant,
                         std::uint8_t shape) {
    LevelObjectRecord record;
    record.type = type;
    record.x = x;
    record.z = z;
    record.variant = variant;
    record.shapeType = shape;
    record.kind = "Seed";
    return record;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_level_seed_gen CORPUS_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    // A 5 by 4 flat grid with one cell lowered to -20 and one flag cleared, so heights and flags
    // are not all equal.
    LevelFile full = MakeFlatLevelFile(5, 4);
    full.heights[7] = -20;
    full.cellFlags[3] = 0;
    // Seven records whose x is 16 plus the type, for example 216 for type 200, all at z 48. The
    // last one, type 200, then gets four extra bytes.
    for (std::uint8_t type : {1, 13, 17, 23, 28, 32, 200}) {
        full.objects.push_back(Record(type, static_cast<std::int16_t>(16 + type), 48, type, 1));
    }
    full.objects.back().extra = {1, 2, 3, 4};
    // objectCount is set to match the list, 7 here.
    full.objectCount = static_cast<std::int32_t>(full.objects.size());
    const std::vector<std::uint8_t> bytes = WriteLevelFile(full);
    ok &= Write(dir + "/objects.lvl", bytes);
    ok &= Write(dir + "/flat-1x1.lvl", WriteLevelFile(MakeFlatLevelFile(1, 1)));
    int n = 0;
    // extraLength takes 16, 7, 40 and -3 on a 3 by 2 grid. Each block is filled with 0x5A to the
    // size ExtraBlockBytes gives, and the files are named extra-0 to extra-3.
    for (std::int32_t length : {16, 7, 40, -3}) {
        LevelFile extra = MakeFlatLevelFile(3, 2);
        extra.extraLength = length;
        extra.extra.assign(static_cast<std::size_t>(ExtraBlockBytes(length, 3, 2)), 0x5A);
        ok &= Write(dir + "/extra-" + std::to_string(n++) + ".lvl", WriteLevelFile(extra));
    }
    // The first 40 bytes of objects.lvl, a file cut short.
    ok &= Write(dir + "/cut.lvl", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 40));
    std::vector<std::uint8_t> huge = bytes;
    huge[2] = 0x7F; // width 0x7F05
    ok &= Write(dir + "/wide.lvl", huge);
    return ok ? 0 : 1;
}
