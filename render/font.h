#pragma once
// Text in scalable faces: the font registry (Guid -> D3DX font made from a face name), the font
// files and font assets registered so that those faces can be found, the one shared text sprite,
// and the text drawing and measuring behind the display object. Fonts whose Guid names a 'FONT'
// asset are bitmap fonts instead (render/bitmap_font.h).

#include "core/guid.h"
#include "platform/sys/wintypes.h"
#include "render/render_types.h"

struct ID3DXFont;
struct ID3DXSprite;

namespace renderengine::render {

class RenderDevice;

struct FontEntry {
    char faceName[512] = {};
    ID3DXFont* font = nullptr;
    int height = 0;
    int weight = 0;
    int width = 0;
    int italic = 0;
};

FontEntry* FindFont(const core::Guid& font);
// Null for a face name of 260 characters or more, or when the font cannot be made; a Guid that
// already has an entry gives that entry unchanged.
FontEntry* CreateFontEntry(RenderDevice* device, const char* faceName, const core::Guid& font, int height,
                           int weight, int width, int italic);
// Registers the bytes of the font asset ('DATA') as a memory font; true when registered (now or
// before).
bool RegisterMemoryFont(const core::Guid& font);
// Registers a font file once per path.
void RegisterFontFile(const char* path);
// Removes every registered font resource.
void UnregisterFonts();
// Number of font resource records (files and memory fonts).
int FontResourceCount();

// Draws through the shared text sprite; E_FAIL without an entry or text sprite.
HRESULT DrawFontText(FontEntry* entry, const char16_t* text, RECT* rect, DWORD format, ColorArgb colour);
// The shared text sprite, or null before the first text.
ID3DXSprite* TextSprite();

// The display object's text calls: a 'FONT' asset goes to the bitmap-font renderer, any other
// Guid to its D3DX font. RenderText gives E_FAIL without a font; MeasureText measures the text as
// it is drawn (trailing spaces included) and gives the text height, or E_FAIL (outputs untouched)
// without a font.
HRESULT RenderTextOnDevice(RenderDevice* device, const core::Guid& font, const char16_t* text, RECT* rect,
                           DWORD format, ColorArgb colour);
int MeasureTextOnDevice(RenderDevice* device, const core::Guid& font, const char16_t* text, DWORD format,
                        int* width, int* height);

// Device hooks: every font and then the text sprite lose or regain their device objects; at the
// device's end every font is released, the registry emptied and the text sprite released.
void FontsOnLostDevice();
void FontsOnResetDevice();
void ReleaseAllFonts();

} // namespace renderengine::render
