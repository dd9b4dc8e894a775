#pragma once
// Inside the window layer: the records behind the handles and the one window system that owns
// the windows, the classes, the message queue, the keyboard state, the mouse capture and the
// cursor. Only platform/win includes this header.

#include "platform/win/event_translator.h"
#include "platform/win/key_state.h"
#include "platform/win/letterbox.h"
#include "platform/win/window.h"

#include <SDL.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

struct HICON__ {
    int width;
    int height;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB
};

struct HCURSOR__ {
    SDL_SystemCursor shape;
    SDL_Cursor* cursor; // made when first shown
};

struct HWND__ {
    SDL_Window* sdl = nullptr;
    std::uint32_t sdlId = 0;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HINSTANCE instance = nullptr;
    bool needsPaint = false;
    bool destroyed = false;
    int reportedWidth = -1; // client size of the last WM_SIZE sent or queued
    int reportedHeight = -1;
    // Full screen (platform/win/full_screen.h): the size of the picture the window shows over its
    // display, which is then the game's screen and the window's client area; 0 × 0 in a window.
    int pictureWidth = 0;
    int pictureHeight = 0;
    // Placed over the display by hand (no window manager to do it), from windowedPlace.
    bool coveredByHand = false;
    SDL_Rect windowedPlace{0, 0, 0, 0};
    platform::EventTranslator translator;
    // The paint surface of BeginPaint (0x00RRGGBB, rows from the top); painted once EndPaint kept
    // a picture.
    std::vector<std::uint32_t> surface;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    bool painted = false;

    bool FullScreen() const { return pictureWidth > 0 && pictureHeight > 0; }
};

namespace platform {

class WindowSystem {
public:
    static WindowSystem& Get();
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // Starts SDL's video on first use; false when there is no display.
    bool EnsureVideo();
    bool HasVideo() const { return video_; }

    ATOM RegisterClass(const WNDCLASSW& windowClass);
    HWND Create(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x, int y,
                int width, int height, HINSTANCE instance);
    bool Destroy(HWND window);
    // A window that exists and is not destroyed.
    bool IsLive(HWND window) const;
    HWND FromSdlId(std::uint32_t id) const;
    HWND FirstLive() const;
    std::vector<HWND> LiveWindows() const;

    void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Peek(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove);

    KeyboardState& Keys() { return keys_; }

    // The first live full-screen window, whose picture is the screen; null while none is.
    HWND FullScreenWindow() const;
    // The client size the game sees: the picture's in full screen, else the window's; 0 × 0 while
    // minimised.
    static void ClientSize(HWND window, int& width, int& height);
    // Where a full-screen window shows its picture, in the window's own coordinates.
    static Letterbox PictureBox(HWND window);
    // A position in SDL's coordinates of the window as the game's client position, and back: the
    // same in a window, picture pixels in full screen.
    static POINT ClientFromWindow(HWND window, POINT at);
    static POINT WindowFromClient(HWND window, POINT at);

    HWND capture = nullptr;
    int cursorCount = 0;
    HCURSOR cursor = nullptr;
    // Applies the cursor count and shape to SDL.
    void ApplyCursor();
    HCURSOR SystemCursor(SDL_SystemCursor shape);

private:
    WindowSystem() = default;
    void PumpEvents();
    void Translate(const SDL_Event& event);
    void Deliver(HWND window, const std::vector<TranslatedMessage>& messages);

    struct ClassRecord {
        std::u16string name;
        WNDCLASSW info;
    };

    bool video_ = false;
    bool videoFailed_ = false;
    std::vector<ClassRecord> classes_;
    std::vector<std::unique_ptr<HWND__>> windows_;
    std::vector<std::unique_ptr<HCURSOR__>> cursors_;
    std::deque<MSG> queue_;
    KeyboardState keys_;
    // Shift, Ctrl and Alt as of the last key event translated: mouse events read them in the
    // order the events happened, not as they stand once the whole batch has been pumped.
    Uint16 modState_ = 0;
    std::vector<TranslatedMessage> scratch_;
};

// UTF-16 (terminated) to UTF-8.
std::string Utf8FromWide(const char16_t* text);

} // namespace platform
