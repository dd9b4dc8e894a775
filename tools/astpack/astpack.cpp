// astpack: builds an archive from a manifest (see tools/lib/ast_manifest.h for the format).
//
//   astpack MANIFEST OUTPUT.ast    build the archive
//   astpack --guid NAME            print the guid a named entry gets

#include "tools/lib/ast_manifest.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: astpack MANIFEST OUTPUT.ast\n       astpack --guid NAME\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--guid") == 0) {
        const core::Guid g = tools::GuidFromName(argv[2]);
        std::printf("%08x-%08x-%08x-%08x\n", g.w[0], g.w[1], g.w[2], g.w[3]);
        return 0;
    }
    if (argc != 3) {
        return Usage();
    }
    tools::AstWriter writer;
    std::string error;
    if (!tools::LoadManifest(argv[1], &writer, &error) || !writer.WriteFile(argv[2], &error)) {
        std::fprintf(stderr, "astpack: %s\n", error.c_str());
        return 1;
    }
    std::printf("astpack: %zu entries written to %s\n", writer.Entries().size(), argv[2]);
    return 0;
}
