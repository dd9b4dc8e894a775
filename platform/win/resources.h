#pragma once
// The executable's resources (strings and icons by number, bitmaps by name) and the system
// cursors. The program hands its resource table to the platform once, before it makes windows;
// GetModuleHandleW(nullptr) is then the handle that finds them.

#include "platform/win/gdi.h"
#include "platform/win/window.h"

#include <cstdint>
#include <span>

namespace platform {

struct StringResource {
    UINT id;
    const char16_t* text;
};

// A square or rectangular icon as 0xAARRGGBB pixels, rows from the top.
struct IconResource {
    UINT id;
    int width;
    int height;
    const std::uint32_t* pixels;
};

// A bitmap as 0xAARRGGBB pixels (the alpha is not used), rows from the top, found by its name.
struct BitmapResource {
    const char16_t* name;
    int width;
    int height;
    const std::uint32_t* pixels;
};

struct ModuleResources {
    std::span<const StringResource> strings;
    std::span<const IconResource> icons;
    std::span<const BitmapResource> bitmaps = {};
};

// Makes these the executable's resources (the table must outlive every use).
void SetModuleResources(const ModuleResources* resources);

} // namespace platform

// A resource number in place of a resource name.
inline const char16_t* MAKEINTRESOURCEW(WORD id) {
    return reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(id));
}

inline const char16_t* const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline const char16_t* const IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline const char16_t* const IDC_WAIT = MAKEINTRESOURCEW(32514);
inline const char16_t* const IDC_CROSS = MAKEINTRESOURCEW(32515);
inline const char16_t* const IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline const char16_t* const IDC_NO = MAKEINTRESOURCEW(32648);
inline const char16_t* const IDC_HAND = MAKEINTRESOURCEW(32649);

using HANDLE = void*;
struct HRSRC__;
using HRSRC = HRSRC__*;

// Resource types.
inline const char16_t* const RT_BITMAP = MAKEINTRESOURCEW(2);

// LoadImageW.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// Only the executable (name null) is a module.
HMODULE GetModuleHandleW(const char16_t* moduleName);

// Copies string resource id into buffer (at most size - 1 units and a terminator) and returns the
// number of units copied; 0 (and an empty buffer) when there is no such string.
int LoadStringW(HINSTANCE instance, UINT id, char16_t* buffer, int size);

// The icon of a numbered resource (MAKEINTRESOURCEW), null when there is none.
HICON LoadIconW(HINSTANCE instance, const char16_t* name);

// With a null instance, a system cursor named by IDC_*; null otherwise.
HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name);

// A resource of the type (RT_BITMAP) by name (compared without regard to ASCII case) or by number;
// null when there is none.
HRSRC FindResourceW(HMODULE module, const char16_t* name, const char16_t* type);

// IMAGE_BITMAP only: a new bitmap (HBITMAP, to be freed with DeleteObject) of the bitmap resource
// at its own size (the width, height and flags asked for are not used); null when there is none.
HANDLE LoadImageW(HINSTANCE instance, const char16_t* name, UINT type, int width, int height, UINT flags);
