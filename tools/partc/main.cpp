// partc: compiles a text description of particle emitters into the data of a 'PART' entry, for
// the archive writer's manifests.
//
//   partc in.ptxt out.part
//
// Exit code 0 on success, 1 when the text has an error or a file cannot be read or written,
// 2 on a usage error. The text format is described in part_compiler.h.

#include "tools/partc/part_compiler.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: partc in.ptxt out.part\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "partc: %s: cannot be read\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::uint8_t> data;
    std::string error;
    if (!tools::partc::CompilePartText(text.str(), data, error)) {
        std::fprintf(stderr, "partc: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
        std::fprintf(stderr, "partc: %s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
