#pragma once
// The bitmap-font renderer: text in a font of a 'FONT' asset (render/bitmap_font_data.h), drawn
// as screen-space quads cut from the font's texture pages, in batches of at most 99 glyphs per
// draw call. All text goes on one line; the alignment looks at the first line only.

#include "core/guid.h"
#include "platform/sys/wintypes.h"
#include "render/render_types.h"

#include <cstdint>

namespace renderengine::render {

class BitmapFontData;
class RenderDevice;

// Glyphs per draw call at most (4 vertices and 6 indices each).
constexpr int kBitmapGlyphsPerBatch = 99;

// Nothing for an empty text, no rectangle, or a Guid without a 'FONT' asset. Understands
// DT_CENTER and DT_RIGHT.
void RenderBitmapFontText(RenderDevice* device, const core::Guid& font, const char16_t* text,
                          const RECT* rect, ColorArgb colour, DWORD format);

// How far DT_RIGHT or DT_CENTER move the pen from the rectangle's left: the rectangle's width less
// the advances of the first line's glyphs (all of it, or half of it when centred). In 64 bits: a
// rectangle may span the whole 32-bit plane.
std::int64_t BitmapTextAlignment(const BitmapFontData& font, const char16_t* text, const RECT& rect,
                                 DWORD format);

// The shared index buffer of the renderer goes with the device.
void DestroyBitmapFontIndexBuffer();

} // namespace renderengine::render
