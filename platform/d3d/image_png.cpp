// PNG through libpng's simplified reading interface, after a walk over the chunks that checks
// the declared size against the compressed data present.
#include "platform/d3d/image_decode.h"

#include <png.h>

#include <bit>
#include <cstring>

namespace platform::d3d {

static_assert(std::endian::native == std::endian::little, "BGRA bytes are read as 0xAARRGGBB words");

namespace {

std::uint32_t ReadBe32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// Deflate gives back at most 1032 bytes for each byte it is given (a 258-byte match in two bits).
constexpr std::uint64_t kMaxInflateRatio = 1032;

// The bytes of all 'IDAT' chunks, as far as the chunk list is whole.
std::uint64_t CompressedBytes(const std::uint8_t* data, std::size_t size) {
    std::uint64_t total = 0;
    for (std::size_t at = 8; size - at >= 12;) {
        const std::uint32_t length = ReadBe32(data + at);
        if (length > size - at - 12) {
            break;
        }
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) {
            total += length;
        }
        at += 12 + static_cast<std::size_t>(length);
    }
    return total;
}

int ChannelsOf(std::uint8_t colourType) {
    switch (colourType) {
    case 0:
        return 1; // grey
    case 2:
        return 3; // RGB
    case 3:
        return 1; // palette index
    case 4:
        return 2; // grey and alpha
    case 6:
        return 4; // RGBA
    default:
        return 0;
    }
}

// The header (signature and 'IHDR') against the limit and the compressed bytes present.
std::string CheckPngHeader(const std::uint8_t* data, std::size_t size) {
    if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        return "PNG: no image header";
    }
    const std::uint32_t width = ReadBe32(data + 16);
    const std::uint32_t height = ReadBe32(data + 20);
    std::string reason = CheckImageSize(width, height);
    if (!reason.empty()) {
        return "PNG: " + reason;
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(data[24]) * ChannelsOf(data[25]);
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(width) * height * bits / 8;
    const std::uint64_t compressed = CompressedBytes(data, size);
    if (pixelBytes / kMaxInflateRatio > compressed) {
        return "PNG: " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels cannot come from " + std::to_string(compressed) + " bytes of image data";
    }
    return {};
}

} // namespace

bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error) {
    error = CheckPngHeader(data, size);
    if (!error.empty()) {
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        error = std::string("PNG: ") + png.message;
        return false;
    }
    // libpng's own reading of the header must agree with the check above.
    error = CheckImageSize(png.width, png.height);
    if (!error.empty()) {
        png_image_free(&png);
        error = "PNG: " + error;
        return false;
    }
    image.hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Bytes B, G, R, A: one 0xAARRGGBB word a pixel on this little-endian machine.
    png.format = PNG_FORMAT_BGRA;
    image.width = png.width;
    image.height = png.height;
    image.pixels.assign(static_cast<std::size_t>(png.width) * png.height, 0);
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        error = std::string("PNG: ") + png.message;
        image = DecodedImage{};
        return false;
    }
    return true;
}

} // namespace platform::d3d
