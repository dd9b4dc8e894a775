#pragma once
// The game's one top-level window, its window procedure, and the message pump. Every message
// first goes to the application's input listener; what the listener does not take updates the
// InputState. The procedure also follows activation and minimising (which stop the frame clock),
// resizing, and the emergency quit key: Scroll Lock on plus F12.

#include "platform/win/window.h"

#include <cstdint>

namespace renderengine::render {
class AppGraphics;
}

// Where and how large the window is made: x, y, width, height.
struct WindowPlacement {
    int x;
    int y;
    int width;
    int height;
};

class MainWindow {
public:
    // Fills the record, publishes it in g_mainWindow, registers the window class and makes the
    // window (class "Kestrabol", style WS_VISIBLE | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX).
    void Create(HINSTANCE instance, const WindowPlacement& placement, const char16_t* title);

    HWND window = nullptr;
    // Set once the device exists; null before.
    renderengine::render::AppGraphics* graphics = nullptr;
    // 1 at creation; follows WM_ACTIVATEAPP; 0 when minimised.
    std::uint8_t active = 1;
    // 1 at creation; 0 while the window is iconic.
    std::uint8_t visible = 1;
    // 1 / client width and 1 / client height.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    HINSTANCE instance = nullptr;
    HCURSOR arrowCursor = nullptr;
    // 0 while the player steers with the mouse, 1 on the game's pages.
    std::uint8_t cursorShown = 1;
};

// The main-window record while it exists (from MainWindow::Create to the shut-down).
extern MainWindow* g_mainWindow;

constexpr DWORD kMainWindowStyle = WS_VISIBLE | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr UINT kMainWindowClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
inline constexpr char16_t kMainWindowClass[] = u"Kestrabol";
constexpr WORD kIconResource = 103;

void RegisterMainWindowClass(MainWindow* record, HINSTANCE instance);

// The registered procedure: until the record holds its window handle (that is, while
// CreateWindowExW runs), WM_CLOSE quits and every other message gets the default handling;
// afterwards everything goes to MainWndProc.
LRESULT MainWndProcEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The input step: mouse position, the listener, then the key tables, buttons and wheel.
void InputMessage(HWND window, float x, float y, UINT message, WPARAM wParam, LPARAM lParam);

// Dispatches every waiting message; false as soon as WM_QUIT is taken (what follows it stays
// queued), true when the queue is empty.
bool PumpMessages();

// Puts the cursor at the given fractions of the client area (the game re-centres the mouse with
// 0.5, 0.5 during play). Does nothing without the display object, the record or its window.
void SetCursorRelative(float x, float y);
