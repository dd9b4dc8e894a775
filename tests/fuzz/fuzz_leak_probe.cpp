// libFuzzer target for the fuzz targets' own leak check, not a reader: each input looks up a font
// face (fontconfig keeps a block of its own for the process, which the built-in suppressions pass
// over) and loses a block of 4321 bytes of ours, which must still be reported. Run by
// leak_probe.cmake, which expects the report of our block and no frame inside fontconfig.

#include "platform/d3d/font_registry.h"

#include <cstdint>
#include <cstring>

namespace {

// Holds the block for a moment so that the allocation is not optimised away, then forgets it.
void* volatile g_lastBlock = nullptr;

void LoseABlockOfOurOwn(const std::uint8_t* data, std::size_t size) {
    auto* block = new std::uint8_t[4321];
    std::memcpy(block, data, size < 4321 ? size : 4321);
    g_lastBlock = block;
    g_lastBlock = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::fonts::FaceSource face;
    platform::fonts::FindFace("sans-serif", 400, false, &face);
    LoseABlockOfOurOwn(data, size);
    return 0;
}
