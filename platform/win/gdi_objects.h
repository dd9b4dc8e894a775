#pragma once
// Inside the GDI layer: the records behind the GDI handles and the table of live objects, which
// every call consults before it reads through a handle. Only platform/win includes this header.

#include "platform/win/gdi.h"
#include "platform/win/gdi_font.h"

#include <memory>
#include <string>
#include <vector>

struct HBITMAP__ {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, rows from the top
    HDC selectedIn = nullptr;
    bool stock = false; // the 1 x 1 bitmap of a new memory context
};

struct HBRUSH__ {
    COLORREF colour = 0;
    bool stock = false;
};

struct HFONT__ {
    std::string family;
    int height = 0;
    int weight = 0;
    bool italic = false;
    std::unique_ptr<platform::GdiFont> face; // opened on first use; null when none was found
    bool opened = false;
    int selections = 0;
    bool stock = false; // the system font of a new context
};

struct HDC__ {
    HWND window = nullptr;    // the window of a paint context, else null
    HBITMAP bitmap = nullptr; // the bitmap of a memory context
    HFONT font = nullptr;     // null: the system font
    HBRUSH brush = nullptr;
    COLORREF textColour = 0x000000;
    COLORREF backColour = 0xFFFFFF;
    int backMode = OPAQUE;
};

namespace platform::gdi {

enum class Kind { Bitmap, Brush, Font };

// Registers a new object; the table owns it until DeleteObject.
HGDIOBJ Adopt(HBITMAP bitmap);
HGDIOBJ Adopt(HBRUSH brush);
HGDIOBJ Adopt(HFONT font);
// Whether the handle is a live object of that kind.
bool IsLive(HGDIOBJ object, Kind kind);
bool IsLiveDc(HDC dc);

// The pixels a context draws on (its bitmap's, or the window's paint surface), null when it has
// none.
struct Target {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};
Target TargetOf(HDC dc);

} // namespace platform::gdi
