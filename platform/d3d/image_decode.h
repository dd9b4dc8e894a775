#pragma once
// The decoders behind the D3DX image-file calls: PNG through libpng, JPEG through libjpeg-turbo,
// BMP and TGA through stb_image. No other format is read. Each decoder checks the header against
// the size limit, and the declared size against the bytes present, before it allocates pixels,
// and refuses with a reason.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::d3d {

// No image is read with a side longer than this.
constexpr std::uint32_t kMaxImageSide = 8192;

struct DecodedImage {
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, rows top first
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
};

enum class ImageKind { Png, Jpeg, Bmp, Tga, Unknown };

// The format by its first bytes; a TGA (which has no signature) by a plausible header.
ImageKind SniffImage(const std::uint8_t* data, std::size_t size);

// Empty when width x height is within the limit, else the reason.
std::string CheckImageSize(std::uint64_t width, std::uint64_t height);

// Each gives false with a reason in `error` when the bytes are refused.
bool DecodeImage(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error);
bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error);
bool DecodeTga(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error);
// The TGA header check alone (also what SniffImage asks): empty when the header is one this
// program reads and its pixel data can be present, else the reason.
std::string CheckTgaHeader(const std::uint8_t* data, std::size_t size);

} // namespace platform::d3d
