#pragma once
// The one FreeType library instance shared by the font registry and the glyph rasteriser.
// Only the platform layer's own sources include this header.

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform::fonts {

// Made on first use and kept for the life of the process; null when FreeType cannot start.
FT_Library FreeTypeLibrary();

} // namespace platform::fonts
