#pragma once
// Builds the data of 'TEX' entries from images: the 20-byte header {format, width, height, 0,
// offset of the pixels} followed by the rows, top first, in a stored format; the mip chain of
// successive halvings; and the 'SIZE' and 'MIP' metadata items.

#include "platform/d3d/d3d9.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct TexImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> argb; // rows top first
};

// Formats the converter writes, by their command-line names ("argb", "xrgb", "rgb", "565",
// "1555", "4444", "a8", "l8", "al8"); D3DFMT_UNKNOWN for another name.
D3DFORMAT TexFormatByName(const std::string& name);

// The entry data of one image in the format.
std::vector<std::uint8_t> BuildTexData(const TexImage& image, D3DFORMAT format);

// The image and each halving down to 1 x 1 (2 x 2 box average).
std::vector<TexImage> BuildMipChain(const TexImage& image);

std::vector<std::uint8_t> SizeMeta(std::uint32_t width, std::uint32_t height);
std::vector<std::uint8_t> MipMeta(bool fullChain);

} // namespace tools
