// libFuzzer target: the level file reader, as Level::Load and lvlc --info use it. Whatever the
// bytes, it reads or refuses them without reading past the end or allocating for counts the
// bytes cannot hold; a file it reads, written again by the shared writer, reads back the same.

#include "game/level_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LevelFile file;
    std::string error;
    if (!ReadLevelFile(data, size, file, error)) {
        if (error.empty()) {
            std::abort(); // a refusal always says why
        }
        return 0;
    }
    const std::vector<std::uint8_t> written = WriteLevelFile(file);
    LevelFile again;
    if (!ReadLevelFile(written.data(), written.size(), again, error) || again.heights != file.heights ||
        again.cellFlags != file.cellFlags || again.objects.size() != file.objects.size() ||
        again.startX != file.startX || again.startZ != file.startZ) {
        std::abort();
    }
    return 0;
}
