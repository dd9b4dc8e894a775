// BMP and TGA through stb_image, the one copy of it in the program, built with no other format.
// stb_image trusts what a header declares, so each header is checked here first: the size limit,
// the variants stb_image reads, and pixel data that can be present in the bytes given.
#include "platform/d3d/image_decode.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
// stb_image refuses larger sides on its own; the static_assert below keeps this value equal to
// kMaxImageSide so both limits agree.
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <climits>

namespace platform::d3d {

static_assert(STBI_MAX_DIMENSIONS == kMaxImageSide);

namespace {

// These read the little-endian fields of BMP and TGA headers; Le32 joins two 16-bit halves.
std::uint32_t Le16(const std::uint8_t* p) {
    return p[0] | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t Le32(const std::uint8_t* p) {
    return Le16(p) | (Le16(p + 2) << 16);
}

// What stb_image made (RGBA bytes, `channels` in the file) as 0xAARRGGBB pixels.
bool FromStb(stbi_uc* rgba, int w, int h, int channels, DecodedImage& image, std::string& error,
             const char* format) {
    // stb_image returns null on failure. With STBI_FAILURE_USERMSG its reason is the readable
    // message form, prefixed here with the format name.
    if (rgba == nullptr) {
        error = std::string(format) + ": " + stbi_failure_reason();
        return false;
    }
    image.width = static_cast<std::uint32_t>(w);
    image.height = static_cast<std::uint32_t>(h);
    // channels is what the file holds, not the 4 requested: 2 (grey and alpha) and 4 carry alpha,
    // while 1 and 3 do not.
    image.hasAlpha = channels == 2 || channels == 4;
    image.pixels.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const stbi_uc* p = rgba + 4 * i;
        // The 4 requested channels arrive as bytes R, G, B, A and are packed here as 0xAARRGGBB.
        image.pixels[i] = (static_cast<std::uint32_t>(p[3]) << 24) |
                          (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          p[2];
    }
    // The stb buffer is freed once copied; from here on image.pixels alone holds the result.
    stbi_image_free(rgba);
    return true;
}

bool StbDecode(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error,
               const char* format) {
    // stbi_load_from_memory takes an int length, so larger data is refused before the cast.
    if (size > INT_MAX) {
        error = std::string(format) + ": file too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    return FromStb(rgba, w, h, channels, image, error, format);
}

// The BMP file and information headers stb_image reads: core (12 bytes) or Windows (40, 56, 108,
// 124 bytes), uncompressed or bit fields, 1 to 32 bits a pixel.
std::string CheckBmpHeader(const std::uint8_t* data, std::size_t size) {
    // 26 bytes is the 14-byte file header plus the 12-byte core header, the least any accepted
    // file has. Offset 10 holds the pixel data offset and offset 14 the information header's size.
    if (size < 26 || data[0] != 'B' || data[1] != 'M') {
        return "no bitmap header";
    }
    const std::uint32_t offset = Le32(data + 10);
    const std::uint32_t infoSize = Le32(data + 14);
    const bool core = infoSize == 12;
    if (!core && infoSize != 40 && infoSize != 56 && infoSize != 108 && infoSize != 124) {
        return "unknown header size " + std::to_string(infoSize);
    }
    // The whole information header must be present before any field past the core header is read;
    // for example, a 40-byte header needs 54 bytes.
    if (size < 14 + static_cast<std::uint64_t>(infoSize)) {
        return "header cut short";
    }
    // Core headers hold unsigned 16-bit sides at 18 and 20; the others hold signed 32-bit sides at
    // 18 and 22. A negative height marks rows stored top-down, and only its magnitude counts. A
    // negative width is passed on as 0 and refused as no pixels.
    const std::int64_t width = core ? Le16(data + 18) : static_cast<std::int32_t>(Le32(data + 18));
    const std::int64_t height = core ? Le16(data + 20) : static_cast<std::int32_t>(Le32(data + 22));
    // Bits per pixel sit at 24 in core headers and at 28 otherwise; the compression field at 30
    // exists only in the larger headers.
    const std::uint32_t bits = Le16(data + (core ? 24 : 28));
    const std::uint32_t compression = core ? 0 : Le32(data + 30);
    std::string reason = CheckImageSize(width < 0 ? 0 : width, height < 0 ? -height : height);
    if (!reason.empty()) {
        return reason;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return std::to_string(bits) + " bits a pixel";
    }
    // 0 means uncompressed and 3 means bit fields; any other method is refused here.
    if (compression != 0 && compression != 3) {
        return "compression " + std::to_string(compression) + " is not read";
    }
    // Rows are padded to 4 bytes: width 10 at 24 bits is 240 bits, so (240 + 31) / 32 * 4 = 32
    // bytes a row.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    // The pixel data must start after both headers and lie wholly inside the file. offset > size
    // is tested first so that size - offset cannot wrap. Bounded sides and bit counts keep
    // rowBytes * rows far below 64 bits.
    if (offset < 14 + infoSize || offset > size || rowBytes * rows > size - offset) {
        return "pixel data runs past the end of the file";
    }
    return {};
}

} // namespace

// SniffImage relies on this to recognise a TGA at all, since the format has no signature;
// DecodeTga uses it too. An empty result means the header is accepted.
std::string CheckTgaHeader(const std::uint8_t* data, std::size_t size) {
    if (size < 18) {
        return "no header";
    }
    const std::uint32_t idLength = data[0];
    const bool mapped = data[1] == 1;
    const std::uint32_t type = data[2];
    const std::uint32_t mapStart = Le16(data + 3);
    const std::uint32_t mapLength = Le16(data + 5);
    const std::uint32_t mapBits = data[7];
    const std::uint32_t width = Le16(data + 12);
    const std::uint32_t height = Le16(data + 14);
    const std::uint32_t bits = data[16];
    auto pixelBits = [](std::uint32_t b) { return b == 8 || b == 15 || b == 16 || b == 24 || b == 32; };
    // Byte 1 is the colour-map flag, 0 or 1. Mapped images must be type 1 or 9, and the others 2,
    // 3, 10 or 11; types 9 and up are run-length coded.
    if (data[1] > 1 ||
        (mapped ? type != 1 && type != 9 : type != 2 && type != 3 && type != 10 && type != 11)) {
        return "not a colour-mapped, true-colour or grey image";
    }
    // Mapped images need 8- or 16-bit indices, a map entry of a known width and a non-empty map;
    // other images need a known pixel width.
    if (mapped ? (bits != 8 && bits != 16) || !pixelBits(mapBits) || mapLength == 0 : !pixelBits(bits)) {
        return "unknown pixel layout";
    }
    std::string reason = CheckImageSize(width, height);
    if (!reason.empty()) {
        return reason;
    }
    // The colour map is read after skipping as many bytes as its first index says.
    const std::uint64_t before =
        18 + idLength + (mapped ? mapStart + static_cast<std::uint64_t>(mapLength) * ((mapBits + 7) / 8) : 0);
    // 15-bit pixels round up to 2 bytes, like 16-bit ones.
    const std::uint64_t pixelBytes = (bits + 7) / 8;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    // Run-length packets hold at most 128 pixels, each a count byte and at least one pixel.
    const std::uint64_t least = type >= 9 ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    // For example, 100 x 100 at 24 bits needs 30000 bytes raw, or at least 79 packets of 4 bytes
    // (316 bytes) run-length coded. before > size is tested first so that size - before cannot
    // wrap.
    if (before > size || least > size - before) {
        return "pixel data runs past the end of the file";
    }
    return {};
}

// stb_image is reached only for headers CheckBmpHeader passed; a refusal from either step carries
// the "BMP: " prefix.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error) {
    error = CheckBmpHeader(data, size);
    if (!error.empty()) {
        error = "BMP: " + error;
        return false;
    }
    return StbDecode(data, size, image, error, "BMP");
}

// As with BMP, the header check decides whether stb_image runs at all; refusals carry the "TGA: "
// prefix.
bool DecodeTga(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error) {
    error = CheckTgaHeader(data, size);
    if (!error.empty()) {
        error = "TGA: " + error;
        return false;
    }
    return StbDecode(data, size, image, error, "TGA");
}

} // namespace platform::d3d
