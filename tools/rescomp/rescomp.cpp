// rescomp: images (PNG, JPEG, BMP, TGA) to bitmap resources of the executable.
//
//   rescomp OUT.cpp NAME=IMAGE [NAME=IMAGE ...]
//
// Writes OUT.cpp, a source that defines BitmapResourceTable() (app/resources.h): one
// platform::BitmapResource per NAME, its pixels as 0xAARRGGBB words, rows from the top. NAME is
// the resource name the game finds the bitmap by (letters, digits and '_').
#include "platform/d3d/d3d_backend.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Bitmap {
    std::string name;
    std::vector<std::uint32_t> pixels;
    UINT width = 0;
    UINT height = 0;
};

bool IsResourceName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') {
            return false;
        }
    }
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: rescomp OUT.cpp NAME=IMAGE [NAME=IMAGE ...]\n");
    return 2;
}

bool Write(const std::string& path, const std::vector<Bitmap>& bitmaps) {
    std::ofstream out(path);
    out << "// Bitmap resources of the executable, written by rescomp; do not edit.\n"
        << "#include \"app/resources.h\"\n\n"
        << "#include <cstdint>\n\n"
        << "namespace {\n\n";
    char word[16];
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        out << "const std::uint32_t kPixels" << i << "[] = {\n";
        const std::vector<std::uint32_t>& pixels = bitmaps[i].pixels;
        for (std::size_t p = 0; p < pixels.size(); ++p) {
            std::snprintf(word, sizeof word, "0x%08xu,", static_cast<unsigned>(pixels[p]));
            out << word << ((p % 8 == 7 || p + 1 == pixels.size()) ? "\n" : " ");
        }
        out << "};\n\n";
    }
    out << "const platform::BitmapResource kBitmaps[] = {\n";
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        out << "    {u\"" << bitmaps[i].name << "\", " << bitmaps[i].width << ", " << bitmaps[i].height
            << ", kPixels" << i << "},\n";
    }
    out << "};\n\n"
        << "} // namespace\n\n"
        << "std::span<const platform::BitmapResource> BitmapResourceTable() {\n"
        << "    return kBitmaps;\n"
        << "}\n";
    out.close();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return Usage();
    }
    std::vector<Bitmap> bitmaps;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t equals = arg.find('=');
        if (equals == std::string::npos || equals + 1 >= arg.size()) {
            return Usage();
        }
        Bitmap bitmap;
        bitmap.name = arg.substr(0, equals);
        if (!IsResourceName(bitmap.name)) {
            std::fprintf(stderr, "rescomp: '%s' is not a resource name\n", bitmap.name.c_str());
            return 2;
        }
        const std::string image = arg.substr(equals + 1);
        bool hasAlpha = false;
        std::string error;
        if (!platform::d3d::LoadImageFile(image.c_str(), bitmap.pixels, bitmap.width, bitmap.height, hasAlpha,
                                          &error)) {
            std::fprintf(stderr, "rescomp: cannot read image '%s': %s\n", image.c_str(), error.c_str());
            return 1;
        }
        bitmaps.push_back(std::move(bitmap));
    }
    if (!Write(argv[1], bitmaps)) {
        std::fprintf(stderr, "rescomp: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
