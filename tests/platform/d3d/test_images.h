#pragma once
// Image files made in memory for the decoder tests and the image fuzzer's seeds: a small
// picture in every format and variant the decoders read, and damaged files, each with the part
// of the refusal it must give.

#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

using Bytes = std::vector<std::uint8_t>;

// 64 x 32 pixels in four quadrants (each a whole number of JPEG blocks): red, green / blue, white (half
// transparent with alpha).
constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 32;
std::vector<std::uint32_t> Quadrants(bool alpha);

struct GoodImage {
    std::string name;
    Bytes bytes;
    std::vector<std::uint32_t> expected; // 0xAARRGGBB, rows top first
    bool hasAlpha;
    int tolerance; // per channel: 0 for lossless formats
};
// The quadrant picture as PNG (RGBA, RGB, grey), JPEG (baseline, progressive, grey),
// BMP (8, 24, 32 bits) and TGA (24 bits, 32 bits run-length, colour-mapped).
std::vector<GoodImage> GoodImages();

struct DamagedImage {
    std::string name;
    Bytes bytes;
    std::string reason; // a part of the refusal
};
// Cut, corrupt and hostile files, among them the ones once found to crash or stall the reader:
// a JPEG whose Huffman counts add up past 256, a BMP and a TGA declaring huge sizes, a GIF, and an
// arithmetic-coded JPEG declaring a large size in a few bytes.
std::vector<DamagedImage> DamagedImages();

} // namespace imagetest
