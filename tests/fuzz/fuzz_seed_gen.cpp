// Writes the seed corpus of the archive fuzzer: small archives of every version made by the
// writer library, with plain, scrambled, variant, named and metadata entries.

#include "core/fourcc.h"
#include "tools/lib/ast_writer.h"

#include <cstdio>
#include <string>

// Takes exactly one argument, the corpus folder. A wrong argument count exits with 2, a failed
// write with 1, and success with 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_gen CORPUS_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Four versions times two packings make eight archives, each holding the same three entries.
    const std::uint32_t versions[] = {0x10000, 0x10100, 0x10200, 0x10300};
    const tools::AstPacking packings[] = {tools::AstPacking::Stored, tools::AstPacking::Lz};
    // Counts archives across both loops, so every file name differs. For example, the Lz archive
    // of 0x10000 is "seed-65536-1.ast".
    int made = 0;
    for (std::uint32_t version : versions) {
        for (tools::AstPacking packing : packings) {
            // A fresh writer for each archive, so entries added for one archive are not added to
            // the next.
            tools::AstWriter writer({version, 1, packing});
            tools::AstEntrySource tex;
            tex.guid.w[0] = 1;
            tex.type = core::FourCC("TEX");
            tex.data.assign(200, 'a');
            tex.meta = {{core::FourCC("INFO"), {1, 2, 3, 4}}};
            tools::AstEntrySource data;
            data.guid.w[3] = 2;
            data.type = core::FourCC("DATA");
            const std::string xml = "<menu name=\"main\"><item/></menu>";
            data.data.assign(xml.begin(), xml.end());
            tools::AstEntrySource var;
            var.guid.w[1] = 3;
            var.type = core::FourCC("SAMP");
            var.variants = {{1, {9, 9, 9, 9, 9, 9}}, {2, {1, 2, 1, 2, 1, 2, 1, 2}}};
            // Only 0x10300, the last version listed, gets named entries. The earlier versions stay
            // unnamed.
            if (version >= 0x10300) {
                tex.name = "tex#";
                data.name = "menu.xml#";
                var.name = "snd#";
            }
            writer.Add(tex, nullptr);
            writer.Add(data, nullptr);
            writer.Add(var, nullptr);
            std::string error;
            // The version is written in decimal, so 0x10200 appears as "66048".
            const std::string path =
                dir + "/seed-" + std::to_string(version) + "-" + std::to_string(made) + ".ast";
            // The first failed write stops the run, and archives already written stay in the
            // folder.
            if (!writer.WriteFile(path, &error)) {
                std::fprintf(stderr, "fuzz_seed_gen: %s\n", error.c_str());
                return 1;
            }
            ++made;
        }
    }
    return 0;
}
