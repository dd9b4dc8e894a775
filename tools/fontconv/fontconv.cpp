// fontconv: a scalable face → a 'FONT' entry and its 'TEX' pages, plus an astpack manifest
// fragment that names them.
//
//   fontconv [--family NAME | --file FONT.ttf] [--height PX] [--weight W] [--italic]
//            --name ENTRY --out DIR
//
// Writes DIR/BASE.font, DIR/BASE_pageN.tex, DIR/BASE_mip.bin and DIR/BASE.manifest, where BASE is
// the last part of ENTRY. The font entry is named "ENTRY#", page n "ENTRY/pageN#".

#include "tools/fontconv/font_builder.h"
#include "tools/lib/ast_writer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: fontconv [--family NAME | --file FONT.ttf] [--height PX] [--weight W] [--italic] "
                 "--name ENTRY --out DIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    tools::BitmapFontOptions options;
    std::string name;
    std::string outDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--family" && hasValue) {
            options.family = argv[++i];
        } else if (arg == "--file" && hasValue) {
            options.file = argv[++i];
        } else if (arg == "--height" && hasValue) {
            options.height = std::atoi(argv[++i]);
        } else if (arg == "--weight" && hasValue) {
            options.weight = std::atoi(argv[++i]);
        } else if (arg == "--italic") {
            options.italic = true;
        } else if (arg == "--name" && hasValue) {
            name = argv[++i];
        } else if (arg == "--out" && hasValue) {
            outDir = argv[++i];
        } else {
            return Usage();
        }
    }
    if (name.empty() || outDir.empty() || options.height <= 0) {
        return Usage();
    }
    const std::string base = name.substr(name.find_last_of('/') + 1);
    auto pageName = [&](int page) { return name + "/page" + std::to_string(page) + "#"; };

    tools::BitmapFont font;
    std::string error;
    if (!tools::BuildBitmapFont(
            options, [&](int page) { return tools::GuidFromName(pageName(page)); }, &font, &error)) {
        std::fprintf(stderr, "fontconv: %s\n", error.c_str());
        return 1;
    }
    const std::string prefix = outDir + "/" + base;
    std::string manifest = "# made by fontconv: " + name + "\n";
    bool ok = WriteBytes(prefix + ".font", font.fontData);
    // Glyph pages are drawn texel for texel: one level is enough.
    ok = ok && WriteBytes(prefix + "_mip.bin", {0, 0, 0, 0});
    manifest += base + ".font " + name + "# FONT\n";
    for (std::size_t p = 0; p < font.pageData.size(); ++p) {
        const std::string file = base + "_page" + std::to_string(p) + ".tex";
        ok = ok && WriteBytes(outDir + "/" + file, font.pageData[p]);
        manifest += file + " " + pageName(static_cast<int>(p)) + " TEX meta=MIP:" + base + "_mip.bin\n";
    }
    std::ofstream(prefix + ".manifest") << manifest;
    if (!ok) {
        std::fprintf(stderr, "fontconv: cannot write into %s\n", outDir.c_str());
        return 1;
    }
    std::printf("fontconv: %s: line height %u, %zu page(s)\n", name.c_str(), font.lineHeight,
                font.pageData.size());
    return 0;
}
