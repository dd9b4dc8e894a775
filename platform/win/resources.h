#pragma once
// The executable's resources (strings and icons by number), the system cursors, and the stock
// brush. The program hands its resource table to the platform once, before it makes windows;
// GetModuleHandleW(nullptr) is then the handle that finds them.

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

struct ModuleResources {
    std::span<const StringResource> strings;
    std::span<const IconResource> icons;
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

using HGDIOBJ = void*;
constexpr int BLACK_BRUSH = 4;

// Only the executable (name null) is a module.
HMODULE GetModuleHandleW(const char16_t* moduleName);

// Copies string resource id into buffer (at most size - 1 units and a terminator) and returns the
// number of units copied; 0 (and an empty buffer) when there is no such string.
int LoadStringW(HINSTANCE instance, UINT id, char16_t* buffer, int size);

// The icon of a numbered resource (MAKEINTRESOURCEW), null when there is none.
HICON LoadIconW(HINSTANCE instance, const char16_t* name);

// With a null instance, a system cursor named by IDC_*; null otherwise.
HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name);

HGDIOBJ GetStockObject(int object);
