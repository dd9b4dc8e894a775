// texconv: PNG (or TGA, BMP, JPG) images to 'TEX' entries for astpack manifests.
//
//   texconv [--format argb|xrgb|rgb|565|1555|4444|a8|l8|al8] [--mips] [--single] [--size WxH]
//           INPUT NAME OUTDIR
//
// Writes OUTDIR/BASE.tex (or BASE.mip0, BASE.mip1 ... with --mips, as the variants 'MIP0',
// 'MIP1' ...), the metadata files BASE.size / BASE.mip, and appends the entry's line to
// OUTDIR/texconv.manifest for the content manifest to include. BASE is NAME with every
// character other than letters, digits, '-' and '_' replaced by '_'.
//   --mips     the full mip chain as variants ('MIP' metadata 1)
//   --single   one level only ('MIP' metadata 0)
//   --size     the size the game creates the texture with ('SIZE' metadata; default: the image's)
#include "core/fourcc.h"
#include "platform/d3d/d3d_backend.h"
#include "tools/texconv/tex_builder.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Usage() {
    std::fprintf(stderr, "usage: texconv [--format F] [--mips] [--single] [--size WxH] INPUT NAME OUTDIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    bool mips = false, single = false;
    std::uint32_t sizeW = 0, sizeH = 0;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--format" && i + 1 < argc) {
            format = tools::TexFormatByName(argv[++i]);
            if (format == D3DFMT_UNKNOWN) {
                std::fprintf(stderr, "texconv: unknown format '%s'\n", argv[i]);
                return 2;
            }
        } else if (arg == "--mips") {
            mips = true;
        } else if (arg == "--single") {
            single = true;
        } else if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%ux%u", &sizeW, &sizeH) != 2 || sizeW == 0 || sizeH == 0) {
                return Usage();
            }
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 3 || (mips && single)) {
        return Usage();
    }
    const std::string& input = positional[0];
    const std::string& name = positional[1];
    const std::string& outDir = positional[2];

    tools::TexImage image;
    bool hasAlpha = false;
    std::string error;
    if (!platform::d3d::LoadImageFile(input.c_str(), image.argb, image.width, image.height, hasAlpha,
                                      &error)) {
        std::fprintf(stderr, "texconv: cannot read image '%s': %s\n", input.c_str(), error.c_str());
        return 1;
    }
    std::string base = name;
    for (char& c : base) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
            c = '_';
        }
    }
    std::string line;
    if (mips) {
        line = "-  \"" + name + "\"  TEX";
        const std::vector<tools::TexImage> chain = tools::BuildMipChain(image);
        for (std::size_t level = 0; level < chain.size(); ++level) {
            const std::string file = base + ".mip" + std::to_string(level);
            if (!WriteFile(outDir + "/" + file, tools::BuildTexData(chain[level], format))) {
                std::fprintf(stderr, "texconv: cannot write '%s/%s'\n", outDir.c_str(), file.c_str());
                return 1;
            }
            char variant[32];
            std::snprintf(variant, sizeof(variant), "0x%08X",
                          static_cast<unsigned>(core::FourCC("MIP0") + level));
            line += std::string("  variant=") + variant + ":" + file;
        }
    } else {
        const std::string file = base + ".tex";
        if (!WriteFile(outDir + "/" + file, tools::BuildTexData(image, format))) {
            std::fprintf(stderr, "texconv: cannot write '%s/%s'\n", outDir.c_str(), file.c_str());
            return 1;
        }
        line = file + "  \"" + name + "\"  TEX";
    }
    if (sizeW != 0) {
        WriteFile(outDir + "/" + base + ".size", tools::SizeMeta(sizeW, sizeH));
        line += "  meta=SIZE:" + base + ".size";
    }
    if (mips || single) {
        WriteFile(outDir + "/" + base + ".mip", tools::MipMeta(mips));
        line += "  meta=MIP:" + base + ".mip";
    }
    std::ofstream manifest(outDir + "/texconv.manifest", std::ios::app);
    manifest << line << "\n";
    if (!manifest) {
        std::fprintf(stderr, "texconv: cannot write '%s/texconv.manifest'\n", outDir.c_str());
        return 1;
    }
    return 0;
}
