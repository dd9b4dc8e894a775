#include "platform/win/clipboard.h"

#include "platform/sys/codepage.h"
#include "platform/win/window_system.h"

#include <cstring>
#include <string>

namespace {

// The clipboard's state while it is open, and the text kept in the process.
struct Clipboard {
    bool open = false;
    bool inProcess = false;      // never the desktop's
    HGLOBAL pending = nullptr;   // set while open, published at close
    HGLOBAL handedOut = nullptr; // the last GetClipboardData block, freed at close
    std::u16string local;
};

Clipboard& State() {
    static Clipboard clipboard;
    return clipboard;
}

std::u16string WideFromUtf8(const char* text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 1) {
        return {};
    }
    std::u16string wide(static_cast<std::size_t>(n), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    wide.resize(static_cast<std::size_t>(n - 1));
    return wide;
}

} // namespace

BOOL OpenClipboard(HWND) {
    Clipboard& clipboard = State();
    if (clipboard.open) {
        return FALSE;
    }
    clipboard.open = true;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& clipboard = State();
    if (!clipboard.open) {
        return FALSE;
    }
    GlobalFree(clipboard.pending);
    clipboard.pending = nullptr;
    clipboard.local.clear();
    return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data) {
    Clipboard& clipboard = State();
    if (!clipboard.open || format != CF_UNICODETEXT || data == nullptr) {
        return nullptr;
    }
    if (clipboard.pending != data) {
        GlobalFree(clipboard.pending);
    }
    clipboard.pending = data;
    return data;
}

HGLOBAL GetClipboardData(UINT format) {
    Clipboard& clipboard = State();
    if (!clipboard.open || format != CF_UNICODETEXT) {
        return nullptr;
    }
    std::u16string text = clipboard.local;
    if (!clipboard.inProcess && platform::WindowSystem::Get().HasVideo()) {
        // With a display, its clipboard is the only one: what another program put there counts,
        // and a clipboard it emptied, or took with it when it ended, holds nothing. The text this
        // process set earlier is no longer there then. (One request: SDL_HasClipboardText asks the
        // owner for the whole text too.)
        text.clear();
        if (char* utf8 = SDL_GetClipboardText(); utf8 != nullptr) {
            text = WideFromUtf8(utf8);
            SDL_free(utf8);
        }
    }
    if (text.empty()) {
        return nullptr;
    }
    GlobalFree(clipboard.handedOut);
    clipboard.handedOut = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (void* memory = GlobalLock(clipboard.handedOut); memory != nullptr) {
        std::memcpy(memory, text.c_str(), (text.size() + 1) * sizeof(char16_t));
        GlobalUnlock(clipboard.handedOut);
    }
    return clipboard.handedOut;
}

namespace platform {

void KeepClipboardInProcess(bool keep) {
    State().inProcess = keep;
}

} // namespace platform

BOOL CloseClipboard() {
    Clipboard& clipboard = State();
    if (!clipboard.open) {
        return FALSE;
    }
    if (clipboard.pending != nullptr) {
        const std::size_t units = GlobalSize(clipboard.pending) / sizeof(char16_t);
        std::u16string text;
        if (const auto* memory = static_cast<const char16_t*>(GlobalLock(clipboard.pending));
            memory != nullptr) {
            for (std::size_t i = 0; i < units && memory[i] != 0; ++i) {
                text.push_back(memory[i]);
            }
            GlobalUnlock(clipboard.pending);
        }
        clipboard.local = text;
        if (!clipboard.inProcess && platform::WindowSystem::Get().HasVideo()) {
            text.push_back(0);
            SDL_SetClipboardText(platform::Utf8FromWide(text.c_str()).c_str());
        }
        GlobalFree(clipboard.pending);
        clipboard.pending = nullptr;
    }
    GlobalFree(clipboard.handedOut);
    clipboard.handedOut = nullptr;
    clipboard.open = false;
    return TRUE;
}
