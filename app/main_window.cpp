/*
 * Runs the game's window and turns its Windows messages into input state. MainWndProcEntry
 * forwards each message to MainWndProc once the record in g_mainWindow holds its window handle.
 * MainWndProc first hands each message to InputMessage, which turns mouse coordinates into
 * client-area fractions with scaleX and scaleY, offers the message to g_app->inputListener, and
 * writes g_app->input only when the listener declines it. The switch then handles painting,
 * resizing, activation and minimising (which pause or resume the Stopwatch and reset the device),
 * hiding the cursor, and the keys. The main loop calls PumpMessages once per pass to drain the
 * queue, and SetCursorRelative turns fractions back into pixels.
 */
#include "app/main_window.h"

#include "app/application.h"
#include "app/stopwatch.h"
#include "menus/menu_manager.h"
#include "menus/msg_listener.h"
#include "platform/win/input.h"
#include "platform/win/resources.h"
#include "platform/win/virtual_keys.h"
#include "render/app_graphics.h"
#include "render/render_device.h"

#include <cstdint>

MainWindow* g_mainWindow = nullptr;

namespace {

// WM_MOUSEMOVE, the button messages 0x201 to 0x209 and 0x20B to 0x20D, and WM_MOUSEWHEEL.
bool IsMouseMessage(UINT message) {
    return message >= WM_MOUSEMOVE && message <= WM_XBUTTONDBLCLK;
}

// The display is full screen when a display object is set and its windowed flag is 0.
bool IsFullScreen(const MainWindow& record) {
    return record.graphics != nullptr && !record.graphics->IsWindowed();
}

// The device of the record's display object, null before it exists.
renderengine::render::RenderDevice* DeviceOf(const MainWindow& record) {
    return record.graphics != nullptr ? record.graphics->GetDevice() : nullptr;
}

// The two ranges leave out WM_MOUSEWHEEL, which lies between them, so the wheel never rewrites the
// button tables.
bool IsButtonMessage(UINT message) {
    return (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) ||
           (message >= WM_XBUTTONDOWN && message <= WM_XBUTTONDBLCLK);
}

} // namespace

void MainWindow::Create(HINSTANCE moduleInstance, const WindowPlacement& placement, const char16_t* title) {
    active = 1;
    visible = 1;
    scaleX = 1.0f;
    scaleY = 1.0f;
    cursorShown = 1;
    graphics = nullptr;
    instance = moduleInstance;
    // Published before CreateWindowExW, because the messages sent during creation reach
    // MainWndProcEntry, which reads g_mainWindow.
    g_mainWindow = this;
    RegisterMainWindowClass(this, moduleInstance);
    // window stays null until this call returns, and stays null if it fails, so MainWndProcEntry
    // keeps every message on the default path until then.
    window = CreateWindowExW(0, kMainWindowClass, title, kMainWindowStyle, placement.x, placement.y,
                             placement.width, placement.height, nullptr, nullptr, moduleInstance, nullptr);
}

void RegisterMainWindowClass(MainWindow* record, HINSTANCE instance) {
    WNDCLASSW windowClass{};
    windowClass.style = kMainWindowClassStyle;
    windowClass.lpfnWndProc = MainWndProcEntry;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The arrow cursor is kept in the record as well as in the class.
    record->arrowCursor = windowClass.hCursor;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kMainWindowClass;
    RegisterClassW(&windowClass);
}

LRESULT MainWndProcEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The record is published before CreateWindowExW runs, so "not created yet" is told by its
    // window handle, which is stored only once CreateWindowExW returns.
    if (g_mainWindow == nullptr || g_mainWindow->window == nullptr) {
        if (message == WM_CLOSE) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return MainWndProc(window, message, wParam, lParam);
}

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // MainWndProcEntry has already checked that g_mainWindow and its window are set.
    MainWindow& record = *g_mainWindow;
    float x = 0.0f;
    float y = 0.0f;
    if (IsMouseMessage(message)) {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_MOUSEWHEEL carries screen coordinates, while the other mouse messages carry client
        // coordinates, so only the wheel needs converting.
        if (message == WM_MOUSEWHEEL) {
            ScreenToClient(window, &point);
        }
        // In full screen the client area is the back buffer; its size is read from the device
        // only when one exists.
        if (IsFullScreen(record)) {
            if (const auto* device = DeviceOf(record); device != nullptr) {
                // For example, a 1024 × 768 back buffer gives scaleX = 1/1024, so a point at x =
                // 512 becomes 0.5.
                record.scaleX = 1.0f / static_cast<float>(static_cast<std::uint32_t>(device->GetWidth()));
                record.scaleY = 1.0f / static_cast<float>(static_cast<std::uint32_t>(device->GetHeight()));
            }
        }
        x = static_cast<float>(point.x) * record.scaleX;
        y = static_cast<float>(point.y) * record.scaleY;
    }
    // Non-mouse messages arrive here with x = y = 0. The input step runs before the switch, so the
    // listener also sees the keys and WM_CLOSE that the switch swallows.
    InputMessage(window, x, y, message, wParam, lParam);

    switch (message) {
    case WM_PAINT:
        // Validating without drawing stops WM_PAINT from repeating; the main loop draws the
        // frames.
        ValidateRect(window, nullptr);
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            // An inactive record also makes MainLoop sleep 1 ms each pass. Only WM_ACTIVATEAPP
            // sets active back to 1 and resumes the clock.
            record.active = 0;
            Stopwatch::Instance().Pause();
        } else {
            RECT client{};
            GetClientRect(window, &client);
            const LONG width = client.right - client.left;
            const LONG height = client.bottom - client.top;
            // A zero-sized client area is skipped, which avoids dividing by zero. A 1024 × 768
            // client area gives scales of 1/1024 and 1/768.
            if (width != 0 && height != 0) {
                record.scaleX = 1.0f / static_cast<float>(width);
                record.scaleY = 1.0f / static_cast<float>(height);
                if (auto* device = DeviceOf(record); device != nullptr) {
                    device->Reset(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
                }
                if (g_app != nullptr && g_app->menuManager != nullptr) {
                    g_app->menuManager->Resize(width, height);
                }
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_CLOSE:
        // PumpMessages then returns false on WM_QUIT, and MainLoop sets the quit flag.
        PostQuitMessage(0);
        return 0;
    case WM_ERASEBKGND:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
        // These messages have already passed InputMessage; returning 0 keeps them from the default
        // procedure.
        return 0;
    case WM_ACTIVATEAPP:
        // Any wParam other than 1 counts as deactivation.
        record.active = wParam == 1 ? 1 : 0;
        if (auto* device = DeviceOf(record);
            device != nullptr && IsFullScreen(record) && record.active != 0) {
            // On regaining activation in full screen, the device is reset to its current size.
            device->Reset(device->GetWidth(), device->GetHeight());
        }
        if (record.active != 0) {
            Stopwatch::Instance().Resume();
        } else {
            Stopwatch::Instance().Pause();
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETCURSOR:
        if (record.cursorShown == 0) {
            // Returning 1 keeps the default procedure from putting the arrow back.
            SetCursor(nullptr);
            return 1;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
        // While this is 0, AppFrame skips drawing entirely.
        record.visible = IsIconic(window) ? 0 : 1;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Everything else here stops at 0, so Alt+F4 and F10 never reach the default procedure.
        if ((GetKeyState(VK_SCROLL) & 1) != 0 && wParam == VK_F12 && g_app != nullptr) {
            // The low bit of GetKeyState is Scroll Lock's toggle, so F12 alone does nothing.
            g_app->quit = 1;
        }
        return 0;
    case WM_SYSCOMMAND:
        // In full screen, maximising, sizing, moving and the keyboard menu are refused; in a
        // window they go ahead.
        if (IsFullScreen(record) &&
            (wParam == SC_MAXIMIZE || wParam == SC_SIZE || wParam == SC_MOVE || wParam == SC_KEYMENU)) {
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void InputMessage(HWND window, float x, float y, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_app == nullptr) {
        // Messages that arrive before AppCreate or after AppShutdown change no input state.
        return;
    }
    InputState& input = g_app->input;
    if (message == WM_MOUSEMOVE) {
        // The position is stored before the listener runs, so moves the listener takes still
        // update it.
        input.mouseX = x;
        input.mouseY = y;
    }
    // A listener returning true consumes the message, leaving the key tables, buttons and wheel
    // untouched.
    if (g_app->inputListener != nullptr &&
        g_app->inputListener->MsgProc(window, message, wParam, lParam, x, y)) {
        return;
    }
    if (message == WM_KEYDOWN && wParam < InputState::kKeyCount) {
        // Every WM_KEYDOWN counts, auto-repeat included; WM_SYSKEYDOWN is not recorded.
        input.keyPressed[wParam] = 1;
        input.keyDown[wParam] = 1;
    } else if (message == WM_KEYUP && wParam < InputState::kKeyCount) {
        input.keyDown[wParam] = 0;
    } else if (IsButtonMessage(message)) {
        // The MK_ flags give the state of all buttons at the time of the message, so every button
        // message rebuilds the first three entries.
        input.buttons[0] = (wParam & MK_LBUTTON) != 0 ? 1 : 0;
        input.buttons[1] = (wParam & MK_RBUTTON) != 0 ? 1 : 0;
        input.buttons[2] = (wParam & MK_MBUTTON) != 0 ? 1 : 0;
        // A button that was down at any button message of this pass stays down for the frame, so a
        // press released before the frame runs (a quick click, a tap) is still seen once.
        for (int i = 0; i < InputState::kButtonCount; ++i) {
            input.buttonsThisFrame[i] =
                static_cast<std::uint8_t>(input.buttonsThisFrame[i] | input.buttons[i]);
        }
    } else if (message == WM_MOUSEWHEEL) {
        // Assigned rather than added: two 120-unit notches within one pass leave 120, not 240.
        input.wheelDelta = GET_WHEEL_DELTA_WPARAM(wParam);
    }
}

bool PumpMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            return false;
        }
        // TranslateMessage produces the WM_CHAR messages that the procedure drops after
        // InputMessage.
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

void SetCursorRelative(float x, float y) {
    if (g_app == nullptr || g_app->graphics == nullptr || g_mainWindow == nullptr ||
        g_mainWindow->window == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(g_mainWindow->window, &client);
    // For example, a 1024 × 768 client area and 0.5, 0.5 give the point (512, 384).
    POINT point{static_cast<LONG>(static_cast<float>(client.right - client.left) * x),
                static_cast<LONG>(static_cast<float>(client.bottom - client.top) * y)};
    if (g_app->graphics->IsWindowed()) {
        // In full screen the point is used unconverted.
        ClientToScreen(g_mainWindow->window, &point);
    }
    SetCursorPos(point.x, point.y);
}
