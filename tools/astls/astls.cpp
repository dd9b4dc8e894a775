// astls: lists an archive's entries or extracts one, reading through the game's own reader.
//
//   astls ARCHIVE.ast
//       one line an entry, in guid order: guid, type, packed size, unpacked size, name
//       (a variant entry shows "variants" and its variant ids in place of the unpacked size)
//   astls ARCHIVE.ast --extract GUID FILE [--variant ID]
//       writes the entry's unpacked bytes to FILE

#include "core/asset_final.h"
#include "tools/lib/ast_manifest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Exit code 2 marks bad arguments, the same as an unreadable guid in Extract; 1 marks a failure on
// the archive or the output file.
int Usage() {
    std::fprintf(stderr,
                 "usage: astls ARCHIVE.ast\n       astls ARCHIVE.ast --extract GUID FILE [--variant ID]\n");
    return 2;
}

// Prints the four bytes of the type from the high byte down and skips zero bytes, so a type with
// zero bytes prints shorter than four characters.
std::string TypeText(std::uint32_t type) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((type >> shift) & 0xFF);
        if (c != 0) {
            text.push_back(c);
        }
    }
    return text;
}

// The trailing %c catches anything after the fourth word: sscanf then returns 5 and the text is
// refused, as it is with fewer than four words.
bool ParseGuid(const char* text, core::Guid* guid) {
    unsigned w[4];
    char tail = 0;
    if (std::sscanf(text, "%8x-%8x-%8x-%8x%c", &w[0], &w[1], &w[2], &w[3], &tail) != 4) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        guid->w[i] = w[i];
    }
    return true;
}

// Enumerate advances the cursor in started, which begins at 0, and returns false after the last
// entry. An unpacked size of 0 is taken to mean a variant entry, whose variant ids are listed in
// its place.
int List(core::CAssetAST& assets) {
    int started = 0;
    core::Guid g;
    while (assets.Enumerate(&started, &g, 0)) {
        core::AssetEntryInfo info;
        assets.GetEntryInfo(g, &info);
        std::printf("%08x-%08x-%08x-%08x  %-4s  %10u  ", g.w[0], g.w[1], g.w[2], g.w[3],
                    TypeText(info.type).c_str(), info.packedSize);
        if (info.unpackedSize != 0) {
            std::printf("%10u", info.unpackedSize);
        } else {
            std::printf("variants");
            for (std::uint32_t id : assets.GetVariants(g)) {
                std::printf(" %u", id);
            }
        }
        std::printf("  %s\n", info.name != nullptr ? info.name : "");
    }
    return 0;
}

// The default variant is 0. fclose is checked as well, because a buffered write can fail only when
// the file is closed.
int Extract(core::CAssetAST& assets, const char* guidText, const char* file, std::uint32_t variant) {
    core::Guid g;
    if (!ParseGuid(guidText, &g)) {
        std::fprintf(stderr, "astls: '%s' is not a guid W0-W1-W2-W3\n", guidText);
        return 2;
    }
    core::AssetBlock* block = assets.LoadVariant(g, 0, variant);
    if (block == nullptr) {
        std::fprintf(stderr, "astls: entry %s cannot be loaded\n", guidText);
        return 1;
    }
    std::FILE* out = std::fopen(file, "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "astls: cannot write '%s'\n", file);
        return 1;
    }
    const bool ok = std::fwrite(block->Data(), 1, block->dataSize, out) == block->dataSize;
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "astls: short write to '%s'\n", file);
        return 1;
    }
    return 0;
}

} // namespace

// Two arguments list the archive; five extract; seven extract with --variant. strtoul with base 0
// accepts decimal, 0x hex or leading-0 octal ids.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 5 && argc != 7) {
        return Usage();
    }
    std::uint32_t variant = 0;
    if (argc >= 5 && std::strcmp(argv[2], "--extract") != 0) {
        return Usage();
    }
    if (argc == 7) {
        if (std::strcmp(argv[5], "--variant") != 0) {
            return Usage();
        }
        variant = static_cast<std::uint32_t>(std::strtoul(argv[6], nullptr, 0));
    }
    core::CAssetAST assets;
    assets.Open(nullptr, argv[1], 0, 0, 0);
    // Open reports nothing itself; an archive count of 0 afterwards is what marks the path as
    // unreadable.
    if (assets.ArchiveCount() == 0) {
        std::fprintf(stderr, "astls: '%s' is not a readable archive\n", argv[1]);
        return 1;
    }
    return argc == 2 ? List(assets) : Extract(assets, argv[3], argv[4], variant);
}
