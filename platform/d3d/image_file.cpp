// Image files: the format is told by the first bytes and handed to its decoder (image_decode.h);
// PNG files are written by the window layer's writer.
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/image_decode.h"
#include "platform/win/screenshot.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace platform::d3d {

namespace {

// The largest file read: an image of the largest size, uncompressed, with room for headers and
// chunking.
constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t{kMaxImageSide} * kMaxImageSide * 4 + (32u << 20);

// The length check comes first, so memcmp never reads beyond the size bytes given; data shorter
// than the signature never matches.
bool StartsWith(const std::uint8_t* data, std::size_t size, const char* signature, std::size_t length) {
    return size >= length && std::memcmp(data, signature, length) == 0;
}

// Formats that have a signature but are not read, for a clear refusal.
const char* UnreadFormat(const std::uint8_t* data, std::size_t size) {
    struct Signature {
        const char* bytes;
        std::size_t length;
        const char* name;
    };
    static const Signature unread[] = {
        {"GIF8", 4, "GIF"},
        {"8BPS", 4, "PSD"},
        {"#?RADIANCE", 10, "HDR"},
        {"#?RGBE", 6, "HDR"},
        {"\x53\x80\xF6\x34", 4, "PIC"},
        {"P5", 2, "PNM"},
        {"P6", 2, "PNM"},
        {"DDS ", 4, "DDS"},
    };
    for (const Signature& s : unread) {
        if (StartsWith(data, size, s.bytes, s.length)) {
            return s.name;
        }
    }
    return nullptr;
}

// The size comes from seeking to the end. A failed ftell (negative) or a size over
// kMaxImageFileBytes is refused before the buffer is resized, so an oversized file costs no
// allocation. The unique_ptr closes the file on every return. An empty file succeeds with no bytes
// and is refused later by DecodeImage.
bool ReadWholeFile(const char* fileName, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName, "rb"), std::fclose);
    if (!file) {
        error = "cannot open the file";
        return false;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        error = "cannot read the file";
        return false;
    }
    const long size = std::ftell(file.get());
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxImageFileBytes) {
        error = "the file is larger than any image that is read";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    // The seek above left the position at the end, so without rewinding fread would read nothing.
    std::rewind(file.get());
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        error = "cannot read the file";
        return false;
    }
    return true;
}

// The outputs are written only when ok is true, so a failed load leaves the caller's pixels, size
// and alpha flag as they were.
bool Deliver(bool ok, DecodedImage& image, std::vector<std::uint32_t>& pixels, UINT& width, UINT& height,
             bool& hasAlpha) {
    if (ok) {
        pixels = std::move(image.pixels);
        width = image.width;
        height = image.height;
        hasAlpha = image.hasAlpha;
    }
    return ok;
}

} // namespace

// Fixed signatures are tried first. TGA has none, so it comes last and is taken only when its
// header passes CheckTgaHeader. Byte 1 is the TGA colour-map flag, and size is tested before it so
// short data is never read past its end.
ImageKind SniffImage(const std::uint8_t* data, std::size_t size) {
    if (StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8)) {
        return ImageKind::Png;
    }
    if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) {
        return ImageKind::Jpeg;
    }
    if (StartsWith(data, size, "BM", 2)) {
        return ImageKind::Bmp;
    }
    if (size >= 18 && data[1] <= 1 && CheckTgaHeader(data, size).empty()) {
        return ImageKind::Tga;
    }
    return ImageKind::Unknown;
}

// An empty string means accepted. A zero side fails first; otherwise each side is held to
// kMaxImageSide, which the static_assert beside stb_image fixes at 8192, so 9000 x 10 yields "the
// image is 9000 x 10 pixels, over the limit of 8192 a side".
std::string CheckImageSize(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) {
        return "the image has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    }
    if (width > kMaxImageSide || height > kMaxImageSide) {
        return "the image is " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels, over the limit of " + std::to_string(kMaxImageSide) + " a side";
    }
    return {};
}

// The image is cleared before dispatch, and each readable kind returns its decoder's result and
// reason unchanged.
bool DecodeImage(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error) {
    image = DecodedImage{};
    switch (SniffImage(data, size)) {
    case ImageKind::Png:
        return DecodePng(data, size, image, error);
    case ImageKind::Jpeg:
        return DecodeJpeg(data, size, image, error);
    case ImageKind::Bmp:
        return DecodeBmp(data, size, image, error);
    case ImageKind::Tga:
        return DecodeTga(data, size, image, error);
    case ImageKind::Unknown:
        break;
    }
    // For data no decoder takes, a known but unread format is named first. Data whose byte 1 could
    // be a TGA colour-map flag gets CheckTgaHeader's reason, such as "TGA: unknown pixel layout".
    // Anything else gets the general refusal.
    if (const char* name = UnreadFormat(data, size)) {
        error = std::string(name) + " images are not read";
    } else if (size >= 18 && data[1] <= 1) {
        error = "TGA: " + CheckTgaHeader(data, size);
    } else {
        error = "not a PNG, JPEG, BMP or TGA image";
    }
    return false;
}

bool LoadImageFile(const char* fileName, std::vector<std::uint32_t>& pixels, UINT& width, UINT& height,
                   bool& hasAlpha, std::string* error) {
    std::string reason;
    std::vector<std::uint8_t> bytes;
    DecodedImage image;
    // The && chain stops at the first failing step, so reason holds that step's message; a null
    // name skips both reading and decoding.
    const bool ok = fileName != nullptr && ReadWholeFile(fileName, bytes, reason) &&
                    DecodeImage(bytes.data(), bytes.size(), image, reason);
    if (!ok && error != nullptr) {
        *error = fileName != nullptr ? reason : "no file name";
    }
    return Deliver(ok, image, pixels, width, height, hasAlpha);
}

bool LoadImageMemory(const void* data, std::size_t size, std::vector<std::uint32_t>& pixels, UINT& width,
                     UINT& height, bool& hasAlpha, std::string* error) {
    // This is preset because DecodeImage, which would set the reason, is never reached for null or
    // empty data.
    std::string reason = "no image data";
    DecodedImage image;
    const bool ok = data != nullptr && size != 0 &&
                    DecodeImage(static_cast<const std::uint8_t*>(data), size, image, reason);
    if (!ok && error != nullptr) {
        *error = reason;
    }
    return Deliver(ok, image, pixels, width, height, hasAlpha);
}

// Each 0xAARRGGBB word becomes the bytes R, G, B, A for WritePng; for example, 0x80FF2010 gives FF
// 20 10 80. pixels must hold width * height words.
bool SavePng(const char* fileName, const std::uint32_t* pixels, UINT width, UINT height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        const std::uint32_t c = pixels[i];
        rgba[4 * i] = static_cast<std::uint8_t>(c >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(c >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(c);
        rgba[4 * i + 3] = static_cast<std::uint8_t>(c >> 24);
    }
    return platform::WritePng(fileName, static_cast<int>(width), static_cast<int>(height), rgba.data());
}

} // namespace platform::d3d
