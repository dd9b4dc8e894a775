#pragma once
// Pixel formats of the device: which formats a texture can be stored in, their sizes, and the
// conversions between any source format and 0xAARRGGBB pixels (DXT blocks decoded, P8 expanded
// through a palette).

#include "platform/d3d/d3d9.h"

#include <cstdint>
#include <vector>

namespace platform::d3d {

// Formats that textures are stored in as they are (DXT formats as their 4 x 4 blocks); everything
// else is stored as A8R8G8B8.
bool IsStorableFormat(D3DFORMAT format);
D3DFORMAT StorageFormat(D3DFORMAT requested);
// Bytes per pixel of a storable format; 0 for the block formats.
UINT StorageBytesPerPixel(D3DFORMAT format);

bool IsDxt(D3DFORMAT format);
// Bytes of one 4 x 4 block of a DXT format (8 for DXT1, else 16).
UINT DxtBlockBytes(D3DFORMAT format);
// A level of a storable format in memory: bytes per row (a row of blocks for DXT formats) and
// rows (rows of blocks).
UINT LevelPitch(D3DFORMAT format, UINT width);
UINT LevelRows(D3DFORMAT format, UINT height);
// Whether DecodePixels understands the format.
bool CanDecode(D3DFORMAT format);

// Decodes the rectangle (x, y, width, height) of an image in the given format (pitch in bytes; for
// DXT formats the pitch of a row of blocks) into 0xAARRGGBB pixels, rows top first. palette: 256
// entries for P8 / A8P8, may be null (then black). False for unknown formats.
bool DecodePixels(D3DFORMAT format, const void* data, UINT pitch, UINT x, UINT y, UINT width, UINT height,
                  const PALETTEENTRY* palette, std::vector<std::uint32_t>& out);

// Encodes count 0xAARRGGBB pixels into a storable format.
void EncodePixels(D3DFORMAT format, const std::uint32_t* argb, UINT count, void* out);

} // namespace platform::d3d
