#pragma once
// Texture formats of 'TEX' assets: bits per pixel, the format a texture is created with, and row
// pitches. Formats below 128 are D3DFORMAT values; others are four-character codes in the
// device's order ('DXT1' is core::DeviceFourCC('D','X','T','1')).

#include "platform/d3d/d3d9.h"

#include <cstdint>
#include <vector>

namespace renderengine::render {

// Bits per pixel of a format, 0 for values that are no format.
std::uint32_t FormatBitsPerPixel(std::uint32_t format);

// The format to create a texture of the block's format with: 16 or more bits per pixel become
// 'DXT3' without reduced formats, else the first listed format below 16 bits (or the block's own
// when none is). 'P8' and 'P8A' become D3DFMT_P8.
std::uint32_t ChooseTextureFormat(std::uint32_t blockFormat,
                                  const std::vector<std::uint32_t>* reducedFormats);

bool IsDxtFormat(std::uint32_t format);

// The format the pixel data of a block is read in: the palette codes 'P8' and 'P8A' are 8-bit
// palette indices (D3DFMT_P8); every other format as it is.
std::uint32_t SourceFormat(std::uint32_t blockFormat);

// Bytes per row of a level of the given width (a row of 4 x 4 blocks for DXT formats).
std::uint32_t LevelRowPitch(std::uint32_t format, std::uint32_t width);

} // namespace renderengine::render
