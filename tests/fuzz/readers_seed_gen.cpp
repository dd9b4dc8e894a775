// Writes the seed corpus of one of the reader fuzzers: fuzz_readers_seed_gen KIND CORPUS_DIR with
// KIND "image" (every image format and variant read, and the damaged files of the decoder
// tests), "tex" ('TEX' entries of the main formats, with metadata, mip variants and a palette,
// and damaged ones) or "xml" (documents with every kind of node, among them the entity and DTD
// documents that once crashed the walk).

#include "core/fourcc.h"
#include "test_images.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns false when the file can't be opened, fully written or closed. fclose runs even after a
// short write, so the handle is always released, and a write error that only shows up on close
// still fails the call.
bool Write(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "fuzz_readers_seed_gen: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool WriteImages(const std::string& dir) {
    bool ok = true;
    // Write is called before `&& ok`, so one failed file doesn't stop the rest from being
    // attempted, while the result still ends false.
    for (const imagetest::GoodImage& image : imagetest::GoodImages()) {
        ok = Write(dir + "/good-" + image.name, image.bytes) && ok;
    }
    for (const imagetest::DamagedImage& image : imagetest::DamagedImages()) {
        ok = Write(dir + "/damaged-" + image.name, image.bytes) && ok;
    }
    return ok;
}

// Each word is copied four bytes at a time in the host's byte order, so Words({1, 2}) is 8 bytes
// long.
Bytes Words(std::initializer_list<std::uint32_t> words) {
    Bytes out(words.size() * 4);
    std::size_t i = 0;
    for (std::uint32_t w : words) {
        std::memcpy(out.data() + 4 * i++, &w, 4);
    }
    return out;
}

// A 'TEX' block: format, width, height, an unread word, the pixel offset 20, then the pixels.
Bytes TexBlock(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::size_t pixelBytes) {
    // The five header words take 20 bytes, so the offset word points at the first pixel byte right
    // after them.
    Bytes out = Words({format, width, height, 0, 20});
    for (std::size_t i = 0; i < pixelBytes; ++i) {
        // Filler bytes follow i * 7 + 3 cut to a byte: bytes 0, 1 and 2 are 3, 10 and 17, and byte
        // 37 (262) wraps to 6.
        out.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    }
    return out;
}

// One record of the fuzzer's input: tag, 16-bit length, bytes.
void Record(Bytes& input, std::uint8_t tag, const Bytes& bytes) {
    // The length goes low byte first, so the 1024-byte palette is framed as 0x00, 0x04.
    input.push_back(tag);
    input.push_back(static_cast<std::uint8_t>(bytes.size()));
    input.push_back(static_cast<std::uint8_t>(bytes.size() >> 8));
    input.insert(input.end(), bytes.begin(), bytes.end());
}

bool WriteTexEntries(const std::string& dir) {
    constexpr std::uint32_t kArgb = 21, kRgb565 = 23, kArgb4444 = 26, kP8 = 41, kL8 = 50;
    const std::uint32_t dxt1 = core::DeviceFourCC('D', 'X', 'T', '1');
    const std::uint32_t dxt5 = core::DeviceFourCC('D', 'X', 'T', '5');
    struct Seed {
        const char* name;
        Bytes input;
    };
    std::vector<Seed> seeds;
    // Each seed is its records laid end to end in the order listed, so repeated tags, as in the
    // mip chain, keep their sequence.
    auto add = [&](const char* name, std::initializer_list<std::pair<std::uint8_t, Bytes>> records) {
        Bytes input;
        for (const auto& [tag, bytes] : records) {
            Record(input, tag, bytes);
        }
        seeds.push_back({name, input});
    };
    // Pixel byte counts follow the format sizes: 4x4 ARGB is 16 pixels of 4 bytes, 64 bytes, and
    // 8x2 RGB565 is 16 pixels of 2 bytes, 32 bytes.
    add("argb", {{0, TexBlock(kArgb, 4, 4, 64)}});
    add("rgb565-size-single-level",
        {{0, TexBlock(kRgb565, 8, 2, 32)}, {2, Words({16, 16})}, {3, Words({0})}});
    add("argb-reduced", {{0, TexBlock(kArgb, 4, 4, 64)}, {4, Words({2, kRgb565, 0, kArgb4444, 0})}});
    // DXT1 takes 8 bytes per 4x4 block: 8x8 is four blocks, 32 bytes, and each smaller level still
    // needs one whole block.
    add("dxt1-mips", {{1, TexBlock(dxt1, 8, 8, 32)},
                      {1, TexBlock(dxt1, 4, 4, 8)},
                      {1, TexBlock(dxt1, 2, 2, 8)},
                      {1, TexBlock(dxt1, 1, 1, 8)}});
    add("dxt5", {{0, TexBlock(dxt5, 4, 4, 16)}});
    // 3x5 at one byte a pixel gives 15 bytes, with a width that is not a multiple of four.
    add("l8", {{0, TexBlock(kL8, 3, 5, 15)}});
    // 256 entries of four bytes; the byte values run 0 to 255 four times over.
    Bytes palette(1024);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = static_cast<std::uint8_t>(i);
    }
    add("p8-palette", {{0, TexBlock(kP8, 4, 4, 16)}, {5, Words({2, 0, 0, 0})}, {6, palette}});
    // Damaged: sizes and counts that do not fit, and a palette entry that is too short.
    add("damaged-pixels-short", {{0, TexBlock(kArgb, 64, 64, 100)}});
    // Asks for a 1x1 ARGB image whose pixels start at 0xFFFFFF00, far beyond the 20 bytes the
    // block actually has.
    add("damaged-offset-beyond", {{0, Words({kArgb, 1, 1, 0, 0xFFFFFF00})}});
    // The count word 0x40000000 is followed by a single format word instead of that many entries.
    add("damaged-reduced-count", {{0, TexBlock(kArgb, 4, 4, 64)}, {4, Words({0x40000000, kRgb565})}});
    // Only 9 of the 1024 palette bytes are kept.
    add("damaged-palette-short", {{0, TexBlock(kP8, 4, 4, 16)},
                                  {5, Words({2, 0, 0, 0})},
                                  {6, Bytes(palette.begin(), palette.begin() + 9)}});
    // Pairs a size word of 9000 with a 4x4 texture.
    add("damaged-size-meta", {{0, TexBlock(kArgb, 4, 4, 64)}, {2, Words({0, 9000})}});
    bool ok = true;
    for (const Seed& seed : seeds) {
        ok = Write(dir + "/" + seed.name, seed.input) && ok;
    }
    return ok;
}

bool WriteXml(const std::string& dir) {
    // Each pair is a file name without extension and the document text; raw strings keep quotes
    // and markup exactly as written.
    const char* documents[][2] = {
        {"menu", R"(<menu name="main" x="10" y="-20.5" on="true"><item text="Play" colour="255,0,128,0"/>)"
                 R"(<item text="Quit" rect="1,2,30,40" guid="1-2-3-4"/> text </menu>)"},
        {"kinds",
         R"(<?xml version="1.0"?><!-- c --><m a="1"><![CDATA[<raw>]]><?pi data?><n/>x&amp;y&#65;</m>)"},
        // An entity reference whose declaration is followed by an attribute list declaration.
        {"dtd-entity", R"(<!DOCTYPE m [<!ENTITY e "x"><!ATTLIST m a CDATA "d">]><m>&e;</m>)"},
        {"entity-attributes",
         R"(<!DOCTYPE m [<!ENTITY e "<n>y</n>"><!ENTITY f "2">]><m a="&f;" b="1&f;">&e;&f;</m>)"},
        {"external-entity", R"(<!DOCTYPE m [<!ENTITY e SYSTEM "file:///nonexistent/kb-fuzz">]><m>&e;</m>)"},
        {"external-dtd", R"(<!DOCTYPE m SYSTEM "file:///nonexistent/kb-fuzz.dtd"><m>&x;</m>)"},
        {"namespaces", R"(<m xmlns:k="urn:k" k:a="1"><k:n k:b="2"/></m>)"},
        {"repeated-names", R"(<m a="1"><m a="2"><m a="3"/></m></m>)"},
    };
    bool ok = true;
    for (const auto& doc : documents) {
        const std::string text = doc[1];
        ok = Write(dir + "/" + doc[0] + ".xml", Bytes(text.begin(), text.end())) && ok;
    }
    // Opens 64 nested d elements, each with its depth as attribute i, then closes all 64.
    std::string deep;
    for (int i = 0; i < 64; ++i) {
        deep += "<d i=\"" + std::to_string(i) + "\">";
    }
    for (int i = 0; i < 64; ++i) {
        deep += "</d>";
    }
    ok = Write(dir + "/deep.xml", Bytes(deep.begin(), deep.end())) && ok;
    // The byte-order mark FF FE is followed by each character as two bytes, low byte first, one of
    // them outside ASCII.
    const Bytes utf16 = {0xFF, 0xFE, '<', 0,    'm', 0,   ' ', 0,   'a', 0,   '=',
                         0,    '"',  0,   0xE9, 0,   '"', 0,   '/', 0,   '>', 0};
    return Write(dir + "/utf16.xml", utf16) && ok;
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 marks a usage error or unknown kind, 1 a file that could not be written, 0
    // success.
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_readers_seed_gen image|tex|xml CORPUS_DIR\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::string dir = argv[2];
    bool ok = false;
    if (kind == "image") {
        ok = WriteImages(dir);
    } else if (kind == "tex") {
        ok = WriteTexEntries(dir);
    } else if (kind == "xml") {
        ok = WriteXml(dir);
    } else {
        std::fprintf(stderr, "fuzz_readers_seed_gen: unknown kind '%s'\n", kind.c_str());
        return 2;
    }
    return ok ? 0 : 1;
}
