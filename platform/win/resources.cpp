/*
 * Serves the executable's resources from the table set by SetModuleResources: strings and icons by
 * number, bitmaps by name, plus SDL system cursors for the IDC_* names. One process-wide
 * HINSTANCE__ holds the table pointer and an icon cache, and GetModuleHandleW(nullptr) returns it.
 * Each loader walks its table in order and takes the first usable entry that matches.
 */
#include "platform/win/resources.h"

#include "platform/win/window_system.h"

#include <memory>
#include <vector>

// The module behind every handle these functions accept; until SetModuleResources runs, resources
// is null and every loader returns nothing.
struct HINSTANCE__ {
    const platform::ModuleResources* resources = nullptr;
    // Made on first load and kept for the life of the process, as window classes hold them.
    std::vector<std::pair<const platform::IconResource*, std::unique_ptr<HICON__>>> icons;
};

namespace {

HINSTANCE__& Executable() {
    static HINSTANCE__ module;
    return module;
}

bool IsResourceNumber(const char16_t* name) {
    // MAKEINTRESOURCEW packs a WORD id into the pointer value, so any pointer up to 0xFFFF is a
    // number rather than a string address.
    return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF;
}

UINT ResourceNumber(const char16_t* name) {
    return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
}

} // namespace

namespace platform {

void SetModuleResources(const ModuleResources* resources) {
    Executable().resources = resources;
}

} // namespace platform

HMODULE GetModuleHandleW(const char16_t* moduleName) {
    return moduleName == nullptr ? &Executable() : nullptr;
}

int LoadStringW(HINSTANCE instance, UINT id, char16_t* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    buffer[0] = 0;
    if (instance == nullptr || instance->resources == nullptr) {
        return 0;
    }
    for (const platform::StringResource& entry : instance->resources->strings) {
        if (entry.id != id || entry.text == nullptr) {
            continue;
        }
        int n = 0;
        // Copies at most size - 1 units: with size 4 and the text "Hello", the buffer gets "Hel"
        // and 3 is returned.
        while (n < size - 1 && entry.text[n] != 0) {
            buffer[n] = entry.text[n];
            ++n;
        }
        buffer[n] = 0;
        return n;
    }
    return 0;
}

HICON LoadIconW(HINSTANCE instance, const char16_t* name) {
    if (instance == nullptr || instance->resources == nullptr || !IsResourceNumber(name)) {
        return nullptr;
    }
    const UINT id = ResourceNumber(name);
    for (const platform::IconResource& entry : instance->resources->icons) {
        // Entries with no pixels or a non-positive size are passed over, so a later entry with the
        // same id can still match.
        if (entry.id != id || entry.pixels == nullptr || entry.width <= 0 || entry.height <= 0) {
            continue;
        }
        // Returns the icon made from this entry on an earlier call, so each table entry yields one
        // HICON for the life of the process.
        for (const auto& [loaded, icon] : instance->icons) {
            if (loaded == &entry) {
                return icon.get();
            }
        }
        auto icon = std::make_unique<HICON__>();
        icon->width = entry.width;
        icon->height = entry.height;
        icon->pixels.assign(entry.pixels,
                            entry.pixels + static_cast<std::size_t>(entry.width) * entry.height);
        instance->icons.emplace_back(&entry, std::move(icon));
        return instance->icons.back().second.get();
    }
    return nullptr;
}

HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name) {
    // Only the null instance names system cursors; any module handle or string name gives null.
    if (instance != nullptr || !IsResourceNumber(name)) {
        return nullptr;
    }
    struct Shape {
        const char16_t* name;
        SDL_SystemCursor shape;
    };
    const Shape shapes[] = {
        {IDC_ARROW, SDL_SYSTEM_CURSOR_ARROW},     {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM},
        {IDC_WAIT, SDL_SYSTEM_CURSOR_WAIT},       {IDC_CROSS, SDL_SYSTEM_CURSOR_CROSSHAIR},
        {IDC_SIZEALL, SDL_SYSTEM_CURSOR_SIZEALL}, {IDC_NO, SDL_SYSTEM_CURSOR_NO},
        {IDC_HAND, SDL_SYSTEM_CURSOR_HAND},
    };
    for (const Shape& shape : shapes) {
        // Compares pointer values, which works because the IDC_* names are MAKEINTRESOURCEW
        // numbers.
        if (shape.name == name) {
            return platform::WindowSystem::Get().SystemCursor(shape.shape);
        }
    }
    return nullptr;
}

namespace {

char16_t UpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Case is ignored only for ASCII letters. The loop stops at the first terminator in either string,
// and both must be at it, so names of different length differ.
bool SameResourceName(const char16_t* a, const char16_t* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    std::size_t i = 0;
    for (; a[i] != 0 && b[i] != 0; ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return a[i] == b[i];
}

const platform::BitmapResource* FindBitmap(HINSTANCE instance, const char16_t* name) {
    // Numbered names are refused here, so bitmaps are matched by string name only.
    if (instance == nullptr || instance->resources == nullptr || name == nullptr || IsResourceNumber(name)) {
        return nullptr;
    }
    for (const platform::BitmapResource& entry : instance->resources->bitmaps) {
        if (entry.pixels != nullptr && entry.width > 0 && entry.height > 0 &&
            SameResourceName(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

HRSRC FindResourceW(HMODULE module, const char16_t* name, const char16_t* type) {
    if (type != RT_BITMAP) {
        return nullptr;
    }
    // The handle is the table entry itself; nothing reads through it outside this file.
    const platform::BitmapResource* entry = FindBitmap(module, name);
    return reinterpret_cast<HRSRC>(const_cast<platform::BitmapResource*>(entry));
}

HANDLE LoadImageW(HINSTANCE instance, const char16_t* name, UINT type, int, int, UINT) {
    if (type != IMAGE_BITMAP) {
        return nullptr;
    }
    const platform::BitmapResource* entry = FindBitmap(instance, name);
    if (entry == nullptr) {
        return nullptr;
    }
    // Builds a 32-bit-per-pixel bitmap at the resource's own size from its pixels.
    return CreateBitmap(entry->width, entry->height, 1, 32, entry->pixels);
}
